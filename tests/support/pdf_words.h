// SPDX-License-Identifier: Apache-2.0
// The words of a PDF page as a reader finds them, with their boxes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vta::test {

struct Box {
    std::string text;  // UTF-8
    double x_min, y_min, x_max, y_max;
};

// The word boxes of one page (from 1) of a PDF, in points from the top left.
std::vector<Box> pdf_words(const std::filesystem::path& pdf, int page);

}  // namespace vta::test
