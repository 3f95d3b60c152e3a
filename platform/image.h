// Picture files (the logo) turned into the DIB that a page image holds.
#pragma once

#include <memory>
#include <string>

#include "platform/page.h"

namespace vta {

// A logo is a picture of some hundred kilobytes; a file larger than this is
// not read at all.
inline constexpr long long kLargestPictureFile = 32LL << 20;

// Decodes a BMP, PNG or JPEG file, shrinks it smoothly to fit within the
// bounds (in pixels; 0 or less: no bound) keeping its proportions, and makes a
// 24-bit bottom-up DIB of it, transparent parts on white. Only a regular file
// of at most kLargestPictureFile bytes is read, and it is opened without
// waiting, so a FIFO or a device named as a picture never holds the run up.
// nullptr when the file cannot be read as a picture, with error saying why in
// Spanish (UTF-8, naming the file, to follow a sentence of the caller's).
// path is a Windows-1252 name, as every file name inside the module.
std::shared_ptr<const Dib> load_dib(const std::string& path, int max_width_px, int max_height_px, std::string& error);

}  // namespace vta
