// SPDX-License-Identifier: Apache-2.0
#include <vta51/messages.h>

#include "platform/files/windows.h"

namespace vta {

namespace {

MessageKind kind_of(HeadlessSaying saying) {
    switch (saying) {
        case HeadlessSaying::window_opened: return MessageKind::window_opened;
        case HeadlessSaying::progress: return MessageKind::progress;
        case HeadlessSaying::message: return MessageKind::message;
        case HeadlessSaying::window_closed: return MessageKind::window_closed;
    }
    return MessageKind::message;
}

}  // namespace

void set_message_sink(MessageSink sink) {
    if (!sink) return set_headless_sink({});
    set_headless_sink([sink = std::move(sink)](HeadlessSaying saying, std::string_view caption, std::string_view text) {
        sink(kind_of(saying), caption, text);
    });
}

}  // namespace vta
