// SPDX-License-Identifier: Apache-2.0
// Any bytes read as a page image give a page or a message, never a crash, a
// hang or a read outside the bytes; a page that was read, stored again, reads
// back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/wmf/wmf_player.h"
#include "platform/wmf/wmf_writer.h"

using namespace vta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Texts with another alignment are measured with Qt's fonts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Page page;
    if (auto read = read_wmf({data, size}, page); !read) {
        fuzz::check(!read.error().message.empty(), "a refused metafile says why");
        fuzz::check(page.ops.empty() && page.fonts.empty() && page.chars.empty(), "a refused metafile leaves no page");
        return 0;
    }

    std::vector<std::uint8_t> stored;
    write_wmf(page, stored);
    Page back;
    fuzz::check(static_cast<bool>(read_wmf(stored, back)), "a page stored again reads back");
    fuzz::check(dump(back) == dump(page), "a page stored again reads back the same");
    return 0;
}
