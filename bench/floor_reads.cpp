// SPDX-License-Identifier: Apache-2.0
#include "bench/floor_reads.h"

#include <initializer_list>
#include <set>
#include <vector>

namespace vta::bench {

namespace {

// One statement prepared once; each read binds its texts and steps through every row.
class Reader {
public:
    // A failed prepare leaves st_ null and records the reason; first() then returns nullptr, so
    // callers need no check of their own after construction.
    Reader(sqlite3* db, const char* sql, std::string& error) : db_(db), error_(error) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail();
    }
    ~Reader() { sqlite3_finalize(st_); }
    // A copy would finalize the same statement twice.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Binds the values and gives the statement at its first row; nullptr when there is none.
    sqlite3_stmt* first(std::initializer_list<const char*> values) {
        if (!st_) return nullptr;
        // A statement that has been stepped must be reset before it takes new values; this is what
        // lets one Reader serve many keys.
        sqlite3_reset(st_);
        int i = 0;
        // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // it copy the text, so the caller's strings need not outlive the call.
        for (const char* v : values) sqlite3_bind_text(st_, ++i, v, -1, SQLITE_TRANSIENT);
        return step() ? st_ : nullptr;
    }
    // The next row of the statement first() gave.
    bool step() {
        // The end of the rows and an error both return false; only the error string tells them
        // apart.
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail();
        return rc == SQLITE_ROW;
    }
    // Steps through every row, touching every column.
    void read(std::initializer_list<const char*> values) {
        for (sqlite3_stmt* st = first(values); st && touch(); st = step() ? st_ : nullptr) {
        }
    }

private:
    // Returns true in every case so that it can sit in the loop condition of read(), where it
    // fetches each row before the next step.
    bool touch() {
        for (int c = 0; c < sqlite3_column_count(st_); ++c) sqlite3_column_text(st_, c);
        return true;
    }
    void fail() {
        // Keeps the first failure: all readers of a run share this string, and a later error would
        // hide the cause.
        if (error_.empty()) error_ = sqlite3_errmsg(db_);
    }

    sqlite3* db_;
    std::string& error_;
    sqlite3_stmt* st_ = nullptr;
};

// Copies the text, since SQLite's pointer is lost at the next step or reset. NULL becomes an empty
// string.
std::string column(sqlite3_stmt* st, int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? p : "";
}

// Reads a master row the first time its key comes.
void read_once(Reader& reader, std::set<std::string>& seen, std::initializer_list<const char*> key) {
    std::string text;
    // A zero byte closes each part, so the keys "ab", "c" and "a", "bc" stay different.
    for (const char* k : key) (text += k) += '\0';
    // The key is remembered even if no row is found, so a missing row is not asked for again.
    if (seen.insert(text).second) reader.read(key);
}

// fill_masters writes no Fct:Electronica, so that read finds no row, which is not an error.
constexpr const char* kHeaderSettings[] = {"Fct:Resolucion", "Fct:Fecha_Res", "Fct:Razon_Social",
                                           "Fct:Razon_Social_Alt", "Fct:Nit", "Fct:Iva_Reg",
                                           "Fct:Direccion", "Fct:Ciudad", "Fct:Telefono",
                                           "Fct:Fax", "Fct:Num_Desde", "Fct:Num_Hasta",
                                           "Fct:Electronica"};

}  // namespace

bool read_as_a_run(sqlite3* db, const std::string& company, const std::string& user, std::string& error) {
    error.clear();
    const char* ciausr = company.c_str();
    Reader(db, "SELECT count(*) FROM sqlite_master", error).read({});
    Reader(db, "SELECT 1 FROM VSV WHERE CIAUSR = ? UNION ALL SELECT 1 FROM IPF WHERE CIAUSR = ?", error)
        .first({ciausr, ciausr});
    std::vector<std::string> consecutives;
    {
        // Ordering by length first puts "9" before "10". The list is gathered in full and the
        // statement finalized before the invoices are read.
        Reader all(db, "SELECT CNSFCT FROM FCT GROUP BY CNSFCT ORDER BY LENGTH(CNSFCT), CNSFCT", error);
        for (sqlite3_stmt* st = all.first({}); st; st = all.step() ? st : nullptr) consecutives.push_back(column(st, 0));
    }
    Reader(db, "SELECT 1 FROM PERMISOS WHERE USUARIO = ? AND APLICACION = ? AND PROCESO = ?", error)
        .first({user.c_str(), "VTA", "VTA51"});
    // Prepared once here and rebound for each key in the loop.
    Reader fct(db, "SELECT * FROM FCT WHERE FCT.CNSFCT = ?", error),
        fcti(db, "SELECT * FROM FCTI WHERE FCTI.CNSFCT = ?", error),
        pro(db, "SELECT * FROM PRO WHERE IDTERCERO = ?", error), ciu(db, "SELECT * FROM CIU WHERE CODIGO = ?", error),
        vsv(db, "SELECT VALOR FROM VSV WHERE CIAUSR = ? AND CLAVE = ?", error),
        ipf(db, "SELECT * FROM IPF WHERE CIAUSR = ? AND CODIGO = ?", error),
        ret(db, "SELECT * FROM RET WHERE RET.CPTORETEN = ?", error);
    std::set<std::string> customers, cities, settings, items, retentions;
    for (const char* key : kHeaderSettings) read_once(vsv, settings, {ciausr, key});
    for (const std::string& c : consecutives) {
        sqlite3_stmt* header = fct.first({c.c_str()});
        if (!header) {
            if (error.empty()) error = "no header " + c;
            return false;
        }
        // Positions follow the table's column order because the query selects *; a column inserted
        // earlier in FCT would shift them.
        const std::string customer = column(header, 1), invoice_city = column(header, 6);
        std::string customer_city;
        // The customer's city is needed from the row, so read_once does not fit. For a customer
        // already seen the city stays empty, which loses nothing: it was looked up the first time.
        if (customers.insert(customer).second)
            if (sqlite3_stmt* row = pro.first({customer.c_str()})) customer_city = column(row, 4);
        read_once(ciu, cities, {invoice_city.c_str()});
        if (!customer_city.empty()) read_once(ciu, cities, {customer_city.c_str()});
        // Inside the loop, so it is asked for only once an invoice has been read; the set skips it
        // from the second invoice on.
        read_once(vsv, settings, {ciausr, "Rpt:logo"});
        // Both values are copied before the lookups, which run on other statements and leave this
        // cursor where it is.
        for (sqlite3_stmt* items_row = fcti.first({c.c_str()}); items_row; items_row = fcti.step() ? items_row : nullptr) {
            const std::string code = column(items_row, 1), retention = column(items_row, 5);
            read_once(ipf, items, {ciausr, code.c_str()});
            if (!retention.empty()) read_once(ret, retentions, {retention.c_str()});
        }
    }
    // A failed step merely ends its loop, so errors from the lines and master rows come out here,
    // or earlier if a header is not found.
    return error.empty();
}

}  // namespace vta::bench
