#include "tests/support/results.h"

namespace vta::test {

std::unique_ptr<db::Connection> open_for_test(const std::string& source, db::OpenMode mode) {
    auto opened = db::open_database(source, mode);
    if (!opened) {
        ADD_FAILURE() << opened.error().message;
        return nullptr;
    }
    return std::move(*opened);
}

}  // namespace vta::test
