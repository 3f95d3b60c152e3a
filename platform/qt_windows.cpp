#include "platform/windows.h"

namespace vta {

// Real windows are not built yet; the headless face serves every run.
std::unique_ptr<WindowSystem> make_qt_window_system() { return nullptr; }

}  // namespace vta
