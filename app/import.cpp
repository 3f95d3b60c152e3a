// SPDX-License-Identifier: Apache-2.0
#include "app/import.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/csv.h"
#include "app/selection.h"
#include "host/database.h"
#include "host/globals.h"
#include "host/record_columns.h"
#include "host/records.h"
#include "host/schema.h"
#include "host/services.h"
#include "platform/base/date.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

// The kind picks both the check in value_fault and the form the value takes in the INSERT that
// import_table builds.
enum class Kind { text, number, date };

struct Column {
    std::string_view name;
    Kind kind = Kind::text;
    bool optional = false;               // the header may leave it out
    bool needs_value = false;            // a row may not leave it blank
    bool consecutive = false;            // an invoice's consecutive, as the queue holds it
    // Counted in Windows-1252 bytes, as is whole_chars; 0 in either means that no such limit is
    // checked.
    std::size_t own_chars = 0;           // a key of its own table: at most this many characters
    std::size_t whole_chars = 0;         // a text the page shows whole: at most this many characters
    // Points into the record layout, which must outlive the column. It stays null for CORREO and
    // for the VSV and PERMISOS columns, and value_fault then skips key_fault.
    const ColumnField* field = nullptr;  // the run's field, whose key rules the value meets
};

struct Table {
    std::string_view name;
    std::vector<Column> columns;
    // Empty for FCT and FCTI, whose rows are then not compared with each other or with the table.
    std::vector<std::string_view> key;  // no two rows alike but for trailing blanks
};

// Adds a length test to the padded comparison, so the two names must also have the same size. The
// pointer goes into t.columns: adding a column afterwards may move the elements and leave it
// dangling. Null means that the table has no such column.
Column* column_named(Table& t, std::string_view name) {
    for (Column& c : t.columns)
        if (equals_padded_nocase(c.name, name) && c.name.size() == name.size()) return &c;
    return nullptr;
}

// The columns of a table the run reads, as its record takes them.
Table read_table(TableId id, std::vector<std::string_view> key) {
    const RecordLayout& layout = *record_layout(id);
    Table t{layout.table, {}, std::move(key)};
    for (const ColumnField& f : layout.fields) {
        Column c{f.column};
        // A column kind other than real and date is read as text, so its value meets the text
        // rules of value_fault.
        c.kind = f.kind == ColumnKind::real ? Kind::number : f.kind == ColumnKind::date ? Kind::date : Kind::text;
        c.optional = f.optional;
        c.field = &f;
        t.columns.push_back(c);
    }
    return t;
}

// A key of the table's own that the run looks its rows up by: a longer one is never found.
void own_key(Table& t, std::string_view column) {
    // The table must come from read_table and have this column: neither the column nor its field
    // is tested for null here.
    Column& c = *column_named(t, column);
    c.needs_value = true;
    // One less than the field's width: a field of width 11 takes a key of at most 10 characters.
    c.own_chars = c.field->width - 1;
}

std::vector<Table> tables() {
    std::vector<Table> all;
    Table fct = read_table(TableId::FCT, {});
    column_named(fct, "CNSFCT")->needs_value = column_named(fct, "CNSFCT")->consecutive = true;
    // Payment terms cut short would be other terms: they go in whole or not at all.
    for (const char* terms : {"FORMA_PAGO", "MEDIO_PAGO"}) {
        Column& c = *column_named(fct, terms);
        c.whole_chars = c.field->width - 1;
    }
    // The list takes a copy, so the marks on a table's columns must be set before it is pushed.
    all.push_back(fct);
    Table fcti = read_table(TableId::FCTI, {});
    column_named(fcti, "CNSFCT")->needs_value = column_named(fcti, "CNSFCT")->consecutive = true;
    all.push_back(fcti);
    Table ipf = read_table(TableId::IPF, {"CIAUSR", "CODIGO"});
    own_key(ipf, "CIAUSR");
    own_key(ipf, "CODIGO");
    all.push_back(ipf);
    Table pro = read_table(TableId::PRO, {"IDTERCERO"});
    own_key(pro, "IDTERCERO");
    // The buyer's address, which only the package's mail message reads.
    Column mail{"CORREO"};
    // A file without CORREO is still accepted. With no field, limit or needs_value set,
    // value_fault finds no fault in whatever text the column holds.
    mail.optional = true;
    pro.columns.push_back(mail);
    all.push_back(pro);
    Table ciu = read_table(TableId::CIU, {"CODIGO"});
    own_key(ciu, "CODIGO");
    all.push_back(ciu);
    // Retentions are looked up by the whole code: no width of their own.
    Table ret = read_table(TableId::RET, {"CPTORETEN"});
    column_named(ret, "CPTORETEN")->needs_value = true;
    all.push_back(ret);
    // The settings and the rights are looked up by what the host globals hold.
    Column company{"CIAUSR"};
    company.needs_value = true;
    company.own_chars = decltype(GLO.CIAUSR)::width() - 1;
    Column setting_key{"CLAVE"};
    setting_key.needs_value = true;
    // VALOR carries no rule of its own, so a setting may be left blank.
    all.push_back({"VSV", {company, setting_key, Column{"VALOR"}}, {"CIAUSR", "CLAVE"}});
    Column user{"USUARIO"}, application{"APLICACION"}, process{"PROCESO"};
    user.needs_value = application.needs_value = process.needs_value = true;
    user.own_chars = decltype(KRX.USUARIO)::width() - 1;
    // These two limits are the whole width, while the user's above is the width less one.
    application.own_chars = decltype(KRX.APLICACION)::width();
    process.own_chars = decltype(KRX.PROCESO)::width();
    all.push_back({"PERMISOS", {user, application, process}, {"USUARIO", "APLICACION", "PROCESO"}});
    return all;
}

// Accepts an optional minus, at least one digit and, if there is a point, at least one digit after
// it. So "-12.50" and "7" pass, while "", "+3", ".5", "12." and "1,5" do not. Blanks are not
// skipped either: "12 " fails.
bool is_number(std::string_view v) {
    std::size_t i = v.starts_with('-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    if (i == digits) return false;
    if (i == v.size()) return true;
    if (v[i] != '.') return false;
    const std::size_t decimals = ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    // For "12." both i and decimals are 3, so the missing decimals are caught here.
    return i > decimals && i == v.size();
}

bool is_date(std::string_view v) {
    // The length is tested first, which keeps the fixed positions read here and below inside the
    // value. "2024-1-05" has nine characters and stops here.
    if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (v[i] < '0' || v[i] > '9') return false;
    // The shape alone is not enough: parse_iso_date must also give something other than 0, which
    // counts here as no date.
    return parse_iso_date(v) != 0;
}

// A long value is shown by its first 40 characters.
std::string shown(std::string_view v) {
    // Counts characters by skipping UTF-8 continuation bytes, and stops at the first byte of the
    // 41st, so no character is cut in half. Forty-five "ñ" give 80 bytes and the ellipsis; exactly
    // forty run to the end and get none.
    std::size_t n = 0;
    for (int chars = 0; n < v.size(); ++n)
        if ((static_cast<unsigned char>(v[n]) & 0xC0) != 0x80 && ++chars > 40) break;
    return std::string(v.substr(0, n)) + (n < v.size() ? "…" : "");
}

// Why the value cannot go into the column as the run reads it; empty when it can.
std::string value_fault(const Table& t, const Column& c, std::string_view v) {
    const std::string name = std::string(t.name) + "." + std::string(c.name);
    const std::string value = "el valor «" + shown(v) + "» de la columna " + name;
    // The tests run in order and the first fault is returned, so a value yields at most one
    // message. Numbers and dates return before the text rules and are tested as they stand,
    // trailing blanks included.
    if (c.kind == Kind::number) {
        if (v.empty()) return "la columna " + name + " no puede quedar vacía: escriba 0 si no lleva valor.";
        if (!is_number(v)) return value + " no es un número (punto para los decimales, sin separador de miles).";
        return {};
    }
    if (c.kind == Kind::date) {
        // An empty date is allowed, and import_table writes it as NULL.
        if (!v.empty() && !is_date(v)) return value + " no es una fecha AAAA-MM-DD.";
        return {};
    }
    // Clipped as the key comparison clips it, so a value made up of trailing blanks counts as
    // empty.
    const std::string_view key = clip(v);
    if (c.needs_value && key.empty()) return "la columna " + name + " no puede quedar vacía.";
    if (c.consecutive)
        if (auto queued = queued_consecutive(key); !queued) return queued.error().message;
    if (c.field)
        if (const std::string fault = key_fault(*c.field, v); !fault.empty()) return value + " " + fault + ".";
    // Measured after conversion, because a letter such as "ñ" takes two bytes in UTF-8 and one in
    // Windows-1252.
    if (c.whole_chars > 0 && utf8_to_cp1252(key).size() > c.whole_chars)
        return value + " tiene más de los " + std::to_string(c.whole_chars) +
               " caracteres de su campo: la factura lo imprimiría cortado.";
    if (c.own_chars > 0) {
        // Must come before the length test: a replaced character would still count as one and
        // could pass as a key of the right length.
        if (!fits_cp1252(key))
            return value + " lleva caracteres que Windows-1252 no tiene: cambiados por «?», el módulo no encontraría "
                           "esta fila.";
        if (utf8_to_cp1252(key).size() > c.own_chars)
            return value + " tiene más de los " + std::to_string(c.own_chars) +
                   " caracteres de su campo: el módulo no encontraría esta fila.";
    }
    return {};
}

std::string listed_columns(const Table& t) {
    std::string list;
    for (const Column& c : t.columns) list.append(list.empty() ? "" : ", ").append(c.name);
    return list;
}

std::string key_text(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text.append(text.empty() ? "" : ", ").append(p);
    return text;
}

// The keys already in the table, trailing blanks aside.
Result<std::map<std::vector<std::string>, bool>> keys_in_table(db::Connection& db, const Table& t) {
    // Used as a set: the bool carries nothing, and import_table just asks whether a key is there.
    std::map<std::vector<std::string>, bool> keys;
    if (t.key.empty()) return keys;
    std::string select = "SELECT ";
    for (std::size_t k = 0; k < t.key.size(); ++k) select.append(k ? ", " : "").append(t.key[k]);
    select.append(" FROM ").append(t.name);
    auto rows = db.query(select);
    if (!rows) return rows.error();
    for (;;) {
        // An error and the end of the rows are different answers: the first gives up the whole
        // import, the second ends the loop.
        const Result<bool> row = (*rows)->next();
        if (!row) return row.error();
        if (!*row) break;
        std::vector<std::string> key;
        // The parts are clipped and kept in the order of t.key, exactly as import_table builds a
        // row's key; the two must stay alike or duplicates go unnoticed.
        for (int k = 0; k < static_cast<int>(t.key.size()); ++k) key.emplace_back(clip((*rows)->text(k)));
        keys.emplace(std::move(key), true);
    }
    return keys;
}

// Limits the messages, not the checking: later rows are still read and their faults counted.
constexpr std::size_t kFaultsTold = 50;

// The module splits a text's lines at CR LF: a line break of the file, CR LF
// or LF alone, becomes one.
std::string crlf_lines(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The CR is dropped because the LF after it brings its own. "a\r\nb" and "a\nb" both
        // become "a\r\nb"; a CR with no LF behind it stays.
        if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') continue;
        if (v[i] == '\n') out += '\r';
        out += v[i];
    }
    return out;
}

}  // namespace

std::string importable_tables() {
    std::string list;
    for (const Table& t : tables()) list.append(list.empty() ? "" : ", ").append(t.name);
    return list;
}

// Works in stages, each ending the import if it found a fault: table, file and header first, then
// the database and its keys, then the rows, and last the writing. Header and row faults are
// gathered, so that one attempt shows many; the other stages stop at the first.
ImportOutcome import_table(const std::string& source, std::string_view table_name, const std::string& file) {
    ImportOutcome outcome;
    auto& errors = outcome.errors;
    std::vector<Table> all = tables();
    Table* table = nullptr;
    for (Table& t : all)
        if (equals_padded_nocase(t.name, table_name) && t.name.size() == table_name.size()) table = &t;
    if (!table) {
        errors.push_back("La tabla " + std::string(table_name) + " no es de las que se importan: " +
                         importable_tables() + ".");
        return outcome;
    }
    const Table& t = *table;
    outcome.table = t.name;

    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    if (in) bytes << in.rdbuf();
    // An empty file passes this test, since copying nothing marks bytes as failed and not in.
    if (!in || in.bad()) {
        errors.push_back(system_error("No se puede leer el archivo " + file, file, errno).message);
        return outcome;
    }
    const std::string at = file + ", ";
    auto csv = read_csv(bytes.str());
    if (!csv) {
        errors.push_back(at + csv.error().message);
        return outcome;
    }
    if (csv->rows.empty()) {
        errors.push_back(file + " está vacío: le falta la línea de encabezado con los nombres de las columnas.");
        return outcome;
    }

    // The header names each column once; the columns it leaves out must be optional.
    const CsvRow& header = csv->rows.front();
    // In the order of the header, not of the table: columns[c] describes row.values[c] in the
    // loops below. The pointers go into table->columns, which must not change from here on.
    std::vector<const Column*> columns;
    for (const std::string& given : header.values) {
        const std::string name(clip(given));
        Column* c = column_named(*table, name);
        if (!c) {
            errors.push_back(at + "línea 1: la tabla " + std::string(t.name) + " no tiene la columna «" + name +
                             "»; sus columnas son " + listed_columns(t) + ".");
            continue;
        }
        for (const Column* before : columns)
            if (before == c) errors.push_back(at + "línea 1: la columna " + std::string(c->name) + " se nombra dos veces.");
        columns.push_back(c);
    }
    for (const Column& c : t.columns) {
        bool named = false;
        for (const Column* given : columns) named = named || given == &c;
        if (!named && !c.optional)
            errors.push_back(at + "línea 1: falta la columna " + std::string(t.name) + "." + std::string(c.name) + ".");
    }
    // From here on, each header value has its column, no column is repeated and those that are not
    // optional are present.
    if (!errors.empty()) return outcome;

    auto database = db::open_database(source, db::OpenMode::read_write);
    if (!database) {
        errors.push_back(database.error().message);
        return outcome;
    }
    if (auto company = is_company_database(**database, source); !company) {
        errors.push_back(company.error().message);
        return outcome;
    }
    auto existing = keys_in_table(**database, t);
    if (!existing) {
        errors.push_back(existing.error().message);
        return outcome;
    }

    std::map<std::vector<std::string>, int> first_line_of;
    std::size_t faults = 0;
    const auto fault = [&](int line, const std::string& what) {
        if (++faults <= kFaultsTold) errors.push_back(at + "línea " + std::to_string(line) + ": " + what);
    };
    // Starts after the header. Messages use row.line rather than r, the row's place in the list.
    for (std::size_t r = 1; r < csv->rows.size(); ++r) {
        const CsvRow& row = csv->rows[r];
        if (row.values.size() != columns.size()) {
            fault(row.line, "tiene " + std::to_string(row.values.size()) + " valores y el encabezado nombra " +
                                std::to_string(columns.size()) + " columnas.");
            // A row of another length cannot be matched to the columns by position, so its values
            // and key are not looked at.
            continue;
        }
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (const std::string why = value_fault(t, *columns[c], row.values[c]); !why.empty()) fault(row.line, why);
        if (t.key.empty()) continue;
        // Built in the order of t.key, whatever order the header has, so it can be compared with
        // the keys read from the table.
        std::vector<std::string> key;
        for (std::string_view k : t.key)
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (columns[c]->name == k) key.emplace_back(clip(row.values[c]));
        const std::string told = "la clave «" + key_text(key) + "» (" + std::string(t.name) + ": " + key_text({t.key.begin(), t.key.end()}) + ")";
        if (existing->count(key))
            fault(row.line, told + " ya está en la tabla; las claves se comparan sin los blancos del final.");
        else if (const auto [it, added] = first_line_of.emplace(key, row.line); !added)
            fault(row.line, told + " ya está en la línea " + std::to_string(it->second) +
                                "; las claves se comparan sin los blancos del final.");
    }
    // With 53 faults, 50 are told one by one and this line says that 3 more remain.
    if (faults > kFaultsTold) errors.push_back("… y " + std::to_string(faults - kFaultsTold) + " faltas más.");
    if (!errors.empty()) return outcome;

    // Each row is one statement of literals, so that a refusal names its line.
    std::string insert = "INSERT INTO " + std::string(t.name) + " (";
    // The names come from the table's own list and not from the header's text. An optional column
    // that the file leaves out is not named, so the database gives it its default.
    for (std::size_t c = 0; c < columns.size(); ++c) insert.append(c ? ", " : "").append(columns[c]->name);
    insert.append(") VALUES (");
    db::Connection& db = **database;
    const std::string shown_source = db::printable_source(source);
    // Serves the failures of BEGIN, of a row and of COMMIT; an empty where means that no single
    // line is to blame. The message takes last_error before the ROLLBACK, which is itself a
    // statement on the same connection.
    const auto refused = [&](const std::string& where) {
        errors.push_back(error_with_detail((where.empty() ? "La" : where + "la") + " base de datos «" + shown_source +
                                               "» no guardó " + (where.empty() ? "las filas" : "la fila"),
                                           shown_source, db.last_error())
                             .message);
        // A rollback that fails leaves the transaction to end with the connection, unwritten.
        (void)db.execute("ROLLBACK");
        return outcome;
    };
    if (!db.execute("BEGIN")) return refused("");
    for (std::size_t r = 1; r < csv->rows.size(); ++r) {
        const CsvRow& row = csv->rows[r];
        std::string statement = insert;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string literal = FNSQLFMT(crlf_lines(row.values[c]));
            statement.append(c ? ", " : "");
            // The number travels as the same kind of literal as a text, and the database converts
            // it.
            if (columns[c]->kind == Kind::number) statement.append("CAST(" + literal + " AS DOUBLE PRECISION)");
            else if (columns[c]->kind == Kind::date && row.values[c].empty()) statement.append("NULL");
            else statement.append(literal);
        }
        statement.append(")");
        // The first refused row ends the import, and the rollback takes back the rows inserted
        // before it.
        if (!db.execute(statement)) return refused(at + "línea " + std::to_string(row.line) + ": ");
    }
    if (!db.execute("COMMIT")) return refused("");
    // Set once the COMMIT has succeeded, so a failed import leaves it at 0. The header is not
    // counted: a file of 11 rows reports 10, and one with just a header reports 0 without an
    // error.
    outcome.rows = static_cast<int>(csv->rows.size() - 1);
    return outcome;
}

}  // namespace vta
