// Picture files (the logo) turned into the DIB that a page image holds.
#pragma once

#include <memory>
#include <string>

#include "platform/page.h"

namespace vta {

// Decodes a BMP, PNG or JPEG file, shrinks it smoothly to fit within the
// bounds (in pixels; 0 or less: no bound) keeping its proportions, and makes a
// 24-bit bottom-up DIB of it, transparent parts on white. nullptr when the file
// cannot be read as a picture.
// path is a Windows-1252 name, as every file name inside the module.
std::shared_ptr<const Dib> load_dib(const std::string& path, int max_width_px, int max_height_px);

}  // namespace vta
