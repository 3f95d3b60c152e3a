// SPDX-License-Identifier: Apache-2.0
// The progress window the run keeps on the screen while it works.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files/windows.h"

namespace vta {

enum ProgressControl {
    PROGRESS_THERMOMETER = 1,
    PROGRESS_USERSTRING = 2,
    PROGRESS_PCTTEXT = 3,
    PROGRESS_CANCEL = 4,
};

// 142 x 59 dialog units with the four controls above; the title as created is
// "Report Progress...".
class ProgressWindow {
public:
    // Created with the progress value bound to the bar; not open yet.
    explicit ProgressWindow(const std::uint8_t* progress_value);
    void open() { window_->open(); }
    bool is_open() const { return window_->is_open(); }
    void set_title(std::string_view t) { window_->set_title(t); }
    void set_text(int control, std::string_view t) { window_->set_text(control, t); }
    void event_pass() { window_->event_pass(); }
    const Window& window() const { return *window_; }
private:
    std::unique_ptr<Window> window_;
};

}  // namespace vta
