// SPDX-License-Identifier: Apache-2.0
#include "form/progress_window.h"

#include <array>

namespace vta {

namespace {
constexpr std::array<WindowControl, 4> kControls{{
    {PROGRESS_THERMOMETER, WindowControlKind::progress_bar, 15, 15, 111, 12, ""},
    {PROGRESS_USERSTRING, WindowControlKind::text_centred, 0, 3, 141, 10, ""},
    {PROGRESS_PCTTEXT, WindowControlKind::text_centred, 0, 30, 141, 10, ""},
    {PROGRESS_CANCEL, WindowControlKind::button, 45, 42, 50, 15, "Cancel"},
}};
constexpr WindowSpec kSpec{"Report Progress...", 142, 59, kControls};
}  // namespace

ProgressWindow::ProgressWindow(const std::uint8_t* progress_value)
    : window_(window_system().create_window(kSpec, progress_value)) {}

}  // namespace vta
