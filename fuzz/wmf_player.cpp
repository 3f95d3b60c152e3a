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
    std::string error;
    if (!read_wmf({data, size}, page, error)) {
        fuzz::check(!error.empty(), "a refused metafile says why");
        fuzz::check(page.ops.empty() && page.fonts.empty() && page.chars.empty(), "a refused metafile leaves no page");
        return 0;
    }
    fuzz::check(error.empty(), "a page read gives no message");

    std::vector<std::uint8_t> stored;
    write_wmf(page, stored);
    Page back;
    fuzz::check(read_wmf(stored, back, error), "a page stored again reads back");
    fuzz::check(dump(back) == dump(page), "a page stored again reads back the same");
    return 0;
}
