// Times `vta51 imprimir --todas --destino MetaFile` on a generated company of
// INVOICES invoices of ITEMS items each, then the floor: the same SQL reads
// and the same page bytes written again, with nothing composed or formatted.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/schema.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "SQL: %s\n", message ? message : "?");
        std::exit(1);
    }
}

void generate(const std::string& path, int invoices, int items) {
    if (auto created = vta::create_company_database(path); !created) {
        std::fprintf(stderr, "%s\n", created.error().message.c_str());
        std::exit(1);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db, "BEGIN");
    exec(db, "INSERT INTO PERMISOS VALUES ('bench', 'VTA', 'VTA51');"
             "INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.');"
             "INSERT INTO VSV VALUES ('01', 'Fct:Razon_Social', 'COMERCIALIZADORA DE PRUEBA S.A.S.');"
             "INSERT INTO RET VALUES ('RF25', 'Retención en la fuente 2.5%');"
             "INSERT INTO IPF VALUES ('01', 'IVA19', 'IVA 19%', 'C', 'CR', 'A');"
             "INSERT INTO IPF VALUES ('01', 'RTEFTE', 'Retención', 'C', 'CR', 'R');");
    for (int k = 0; k < items; ++k)
        exec(db, "INSERT INTO IPF VALUES ('01', 'ART" + std::to_string(k) + "', 'Artículo de prueba número " +
                     std::to_string(k) + "', 'N', 'DB', 'O');");
    for (int c = 0; c < 50; ++c)
        exec(db, "INSERT INTO PRO VALUES ('9000" + std::to_string(c) + "', 'Cliente de Prueba " + std::to_string(c) +
                     " Ltda.', '1', 'Calle " + std::to_string(c) + " No. 1-2', '11001', '601 5550000');");
    for (int i = 1; i <= invoices; ++i) {
        const std::string n = std::to_string(i);
        exec(db, "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) "
                 "VALUES ('" + n + "', '9000" + std::to_string(i % 50) + "', 'FV-" + n +
                     "', '2026-03-05', '2026-04-04', 'Gracias por su compra.\r\nSegunda línea.', '11001', "
                     "'Venta de mercancía\r\nsegún pedido " + n + "');");
        for (int k = 0; k < items; ++k)
            exec(db, "INSERT INTO FCTI VALUES ('" + n + "', 'ART" + std::to_string(k) + "', " +
                         std::to_string(1000 * (k + 1)) + ", 'DB', 0, '', '0');");
        exec(db, "INSERT INTO FCTI VALUES ('" + n + "', 'IVA19', 0, 'CR', 19, '', '0');");
        exec(db, "INSERT INTO FCTI VALUES ('" + n + "', 'RTEFTE', 1000, 'CR', 2.5, 'RF25', '0');");
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// One statement prepared once; each read binds its texts and steps through every row.
class Reader {
public:
    Reader(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Reader() { sqlite3_finalize(st_); }
    int read(std::initializer_list<const char*> values) {
        int i = 0;
        for (const char* v : values) sqlite3_bind_text(st_, ++i, v, -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(st_) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st_); ++c) sqlite3_column_text(st_, c);
            ++rows;
        }
        sqlite3_reset(st_);
        return rows;
    }
private:
    sqlite3_stmt* st_ = nullptr;
};

double floor_run(const std::string& path, const std::vector<std::string>& pages, const fs::path& out) {
    std::vector<std::string> bytes;
    for (const auto& p : pages) {
        std::ifstream in(p, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> consecutives;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT DISTINCT CNSFCT FROM FCT", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) consecutives.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    {
        Reader fct(db, "SELECT * FROM FCT WHERE FCT.CNSFCT = ?"), pro(db, "SELECT * FROM PRO WHERE IDTERCERO = ?"),
            ciu(db, "SELECT * FROM CIU WHERE CODIGO = ?"), vsv(db, "SELECT * FROM VSV WHERE CIAUSR = ? AND CLAVE = ?"),
            ipf(db, "SELECT * FROM IPF WHERE CIAUSR = ? AND CODIGO = ?"), ret(db, "SELECT * FROM RET WHERE RET.CPTORETEN = ?");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM FCTI WHERE FCTI.CNSFCT = ?", -1, &st, nullptr);
        for (const auto& c : consecutives) {
            fct.read({c.c_str()});
            pro.read({"90001"});
            ciu.read({"11001"});
            ciu.read({"11001"});
            vsv.read({"01", "Rpt:logo"});
            sqlite3_bind_text(st, 1, c.c_str(), -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ipf.read({"01", reinterpret_cast<const char*>(sqlite3_column_text(st, 1))});
                const auto* retention = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
                if (retention && *retention) ret.read({retention});
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::ofstream o(out / ("p" + std::to_string(i) + ".wmf"), std::ios::binary);
        o.write(bytes[i].data(), static_cast<std::streamsize>(bytes[i].size()));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int invoices = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int items = argc > 2 ? std::atoi(argv[2]) : 10;
    const fs::path dir = fs::temp_directory_path() / "vta51-bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "floor");
    const std::string db = (dir / "empresa.db").string();
    generate(db, invoices, items);

    const std::string command = "QT_QPA_PLATFORM=offscreen USER=bench '" VTA51_COMMAND "' imprimir --sin-ventanas --bd '" +
                                db + "' --compania 01 --todas --destino MetaFile --archivo '" + (dir / "out/f").string() +
                                "' >/dev/null 2>&1";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) { std::fprintf(stderr, "vta51 failed\n"); return 1; }
    const double run = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<std::string> pages;
    for (int k = 1;; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.wmf", k);
        if (!fs::exists(dir / "out" / name)) break;
        pages.push_back((dir / "out" / name).string());
    }
    const double floor = floor_run(db, pages, dir / "floor");
    std::printf("invoices %d x %d items: vta51 %.3f s, floor %.3f s (%zu pages), ratio %.2f\n", invoices, items, run,
                floor, pages.size(), run / floor);
    return 0;
}
