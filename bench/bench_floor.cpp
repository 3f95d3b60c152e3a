// The floor of the batch: the reads a run makes, one file per page of the
// sizes the MetaFile run wrote, nothing composed or formatted. It links
// SQLite alone, so that its time and memory are those of the work itself.
//
//   bench_floor DATABASE PAGE_SIZES OUT_DIR
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench_floor: %s\n", what.c_str());
    std::exit(1);
}

// One statement prepared once; each read binds its texts and steps through every row.
class Reader {
public:
    Reader(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    }
    ~Reader() { sqlite3_finalize(st_); }
    sqlite3_stmt* run(std::initializer_list<const char*> values) {
        sqlite3_reset(st_);
        int i = 0;
        for (const char* v : values) sqlite3_bind_text(st_, ++i, v, -1, SQLITE_TRANSIENT);
        return st_;
    }
    // Steps through every row, touching every column.
    int read(std::initializer_list<const char*> values) {
        sqlite3_stmt* st = run(values);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
            ++rows;
        }
        return rows;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

std::string column(sqlite3_stmt* st, int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? p : "";
}

// The reads a run makes per invoice (header, customer, two cities, logo setting,
// items, the master row of each item, the retention of a withholding), then one
// file per page of the sizes the MetaFile run wrote.
int floor(const std::string& database, const std::string& sizes_file, const fs::path& out) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("floor: open");
    std::vector<std::string> consecutives;
    {
        Reader all(db, "SELECT DISTINCT CNSFCT FROM FCT ORDER BY CNSFCT");
        sqlite3_stmt* st = all.run({});
        while (sqlite3_step(st) == SQLITE_ROW) consecutives.push_back(column(st, 0));
    }
    {
        Reader fct(db, "SELECT * FROM FCT WHERE FCT.CNSFCT = ?"), fcti(db, "SELECT * FROM FCTI WHERE FCTI.CNSFCT = ?"),
            pro(db, "SELECT * FROM PRO WHERE IDTERCERO = ?"), ciu(db, "SELECT * FROM CIU WHERE CODIGO = ?"),
            vsv(db, "SELECT VALOR FROM VSV WHERE CIAUSR = ? AND CLAVE = ?"),
            ipf(db, "SELECT * FROM IPF WHERE CIAUSR = ? AND CODIGO = ?"),
            ret(db, "SELECT * FROM RET WHERE RET.CPTORETEN = ?");
        for (const std::string& c : consecutives) {
            sqlite3_stmt* header = fct.run({c.c_str()});
            if (sqlite3_step(header) != SQLITE_ROW) die("floor: no header " + c);
            const std::string customer = column(header, 1), city = column(header, 6);
            pro.read({customer.c_str()});
            ciu.read({city.c_str()});
            ciu.read({city.c_str()});
            vsv.read({"01", "Rpt:logo"});
            sqlite3_stmt* items = fcti.run({c.c_str()});
            while (sqlite3_step(items) == SQLITE_ROW) {
                const std::string code = column(items, 1), retention = column(items, 5);
                ipf.read({"01", code.c_str()});
                if (!retention.empty()) ret.read({retention.c_str()});
            }
        }
    }
    sqlite3_close(db);
    std::ifstream sizes(sizes_file);
    std::vector<char> bytes;
    int page = 0;
    for (std::size_t size; sizes >> size;) {
        bytes.assign(size, static_cast<char>(page));
        std::ofstream o(out / ("p" + std::to_string(++page) + ".wmf"), std::ios::binary);
        if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) die("floor: write");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) die("usage: bench_floor DATABASE PAGE_SIZES OUT_DIR");
    return floor(argv[1], argv[2], argv[3]);
}
