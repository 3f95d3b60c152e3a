#include "host/preview.h"

#include "host/run_summary.h"

#include "host/host_setup.h"
#include "platform/windows.h"

namespace vta {

void PrintPreviewClass::init(PageImageQueue& queue) {
    queue_ = &queue;
    run_summary().pages = static_cast<int>(queue.size());
}

std::uint8_t PrintPreviewClass::display(int, int, int, int) {
    const auto& hook = preview_window_hook();
    if (hook && !window_system().headless()) {
        static const PageImageQueue no_pages;
        return hook(queue_ ? *queue_ : no_pages);
    }
    return host_setup().preview_answer;
}

void PrintPreviewClass::close() { queue_ = nullptr; }

std::function<std::uint8_t(const PageImageQueue&)>& preview_window_hook() {
    static std::function<std::uint8_t(const PageImageQueue&)> hook;
    return hook;
}

}  // namespace vta
