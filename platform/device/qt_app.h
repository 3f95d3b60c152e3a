// SPDX-License-Identifier: Apache-2.0
// The Qt application object that fonts, images and painting need.
#pragma once

#include <QString>

#include <string_view>

namespace vta {

// Creates the process's Qt application when none exists yet: a QGuiApplication
// on the offscreen platform, or, when widgets is true and a display is there or
// QT_QPA_PLATFORM names a platform, a QApplication on that platform. Safe to call any number of times and
// from any thread; the object lives until the process ends. An application
// created earlier (by the host or by an earlier call) is kept as it is.
void ensure_gui_application(bool widgets = false);

// A Windows-1252 text of the module as Qt holds it.
QString from_1252(std::string_view text);

}  // namespace vta
