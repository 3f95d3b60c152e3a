// SPDX-License-Identifier: Apache-2.0
// The floor of the batch: the statements a run issues (bench/floor_reads.h),
// one file per page of the sizes the MetaFile run wrote, nothing composed or
// formatted. It links SQLite alone, so that its time and memory are those of
// the work itself.
//
//   bench_floor DATABASE PAGE_SIZES OUT_DIR
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/floor_reads.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench_floor: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) die("usage: bench_floor DATABASE PAGE_SIZES OUT_DIR");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open");
    std::string error;
    if (!vta::bench::read_as_a_run(db, "01", "bench", error)) die(error);
    sqlite3_close(db);
    std::ifstream sizes(argv[2]);
    std::vector<char> bytes;
    int page = 0;
    for (std::size_t size; sizes >> size;) {
        bytes.assign(size, static_cast<char>(page));
        std::ofstream o(fs::path(argv[3]) / ("p" + std::to_string(++page) + ".wmf"), std::ios::binary);
        if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) die("write");
    }
    return 0;
}
