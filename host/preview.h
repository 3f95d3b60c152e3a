// SPDX-License-Identifier: Apache-2.0
// The host's print-preview component: shown after the last page, it tells the
// run whether to print. Headless it answers as the host was told; with windows
// it hands the pages to the preview window.
#pragma once

#include <cstdint>

#include "host/page_queue.h"

namespace vta {

class PrintPreviewClass {
public:
    void init(PageImageQueue& queue);
    // The two options the run switches on: the user may zoom; the window opens maximised.
    bool allow_user_zoom = false;
    bool maximize = false;
    // Nonzero when the user chose to print. The run passes zoom 0, page 1 and
    // one page across and down, which is how the preview window always opens.
    std::uint8_t display(int zoom, int page, int across, int down);
    // Lets go of the queue; display shows no pages afterwards.
    void close();
    // Whether display will read the pages or answer that they are to be
    // printed: a preview without windows told not to print needs none.
    bool needs_pages() const;
    // Whether display answers "print" without showing the pages: a preview
    // without windows told to print.
    bool prints_unseen() const;

private:
    PageImageQueue* queue_ = nullptr;
};

}  // namespace vta
