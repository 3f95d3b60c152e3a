// SPDX-License-Identifier: Apache-2.0
#include "host/preview.h"

#include "host/host_setup.h"
#include "host/qt_preview.h"
#include "platform/files/windows.h"

namespace vta {

void PrintPreviewClass::init(PageImageQueue& queue) {
    queue_ = &queue;
}

std::uint8_t PrintPreviewClass::display(int, int, int, int) {
    if (!window_system().headless()) {
        static const PageImageQueue no_pages;
        return run_preview_window(queue_ ? *queue_ : no_pages);
    }
    return host_setup().preview_answer;
}

void PrintPreviewClass::close() { queue_ = nullptr; }

bool PrintPreviewClass::prints_unseen() const { return window_system().headless() && host_setup().preview_answer != 0; }

bool PrintPreviewClass::needs_pages() const { return !window_system().headless() || host_setup().preview_answer != 0; }

}  // namespace vta
