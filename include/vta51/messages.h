// SPDX-License-Identifier: Apache-2.0
// What the run tells a person when it shows no window (no display, or the
// host asked for none): the titles of its windows, its progress texts and its
// message dialogs. The module says them to the host's sink; a host without
// one hears nothing, and nothing is written to its standard error.
//
//     vta::set_message_sink([](vta::MessageKind kind, std::string_view caption, std::string_view text) {
//         if (kind == vta::MessageKind::message) log_warning(caption, text);
//     });
//
// Texts are UTF-8, control characters shown as visible marks.
#pragma once

#include <functional>
#include <string_view>

namespace vta {

enum class MessageKind {
    window_opened,  // text: a window's title, when it opens or changes
    progress,       // text: a progress text that changed ("Generando Factura 40")
    message,        // caption and text of a message dialog ("Tercero No Encontrado")
    window_closed,  // a window that was open closed; no text
};

// Called on the thread of the run that speaks; runs on several threads may
// call it at once, so it must be safe for that.
using MessageSink = std::function<void(MessageKind kind, std::string_view caption, std::string_view text)>;

// Sets the sink for every run from now on; an empty one silences them again.
void set_message_sink(MessageSink sink);

}  // namespace vta
