// SPDX-License-Identifier: Apache-2.0
#include "host/tables.h"

#include <array>
#include <memory>
#include <utility>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/masters_ahead.h"
#include "host/record_columns.h"
#include "host/records.h"
#include "host/run_cache.h"
#include "host/thread_connection.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

constexpr int kTableCount = 9;

constexpr int kExactCount = 5;
constexpr std::array<std::string_view, kExactCount> kPreparedText = {
    "SELECT * FROM IPF WHERE CIAUSR = ? AND CODIGO = ?",
    "SELECT * FROM PRO WHERE IDTERCERO = ?",
    "SELECT * FROM CIU WHERE CODIGO = ?",
    "SELECT 1 FROM PERMISOS WHERE USUARIO = ? AND APLICACION = ? AND PROCESO = ?",
    "SELECT VALOR FROM VSV WHERE CIAUSR = ? AND CLAVE = ?",
};

// The keys whose clipped text is the clipped value ?N, fewest blanks first.
// Where texts are ordered by their bytes, those keys begin with the value
// followed by nothing or by a character up to the blank: one index range from
// the value up to the value and '!' (the character after the blank), of which
// rtrim keeps the keys that only add blanks. Elsewhere the trimmed keys are compared.
constexpr std::array<std::string_view, kPreparedCount - kExactCount> kClippedByRange = {
    "SELECT * FROM IPF WHERE CIAUSR >= ?1 AND CIAUSR < ?1 || '!' AND rtrim(CIAUSR) = ?1 "
    "AND CODIGO >= ?2 AND CODIGO < ?2 || '!' AND rtrim(CODIGO) = ?2 ORDER BY CIAUSR, CODIGO",
    "SELECT * FROM PRO WHERE IDTERCERO >= ?1 AND IDTERCERO < ?1 || '!' AND rtrim(IDTERCERO) = ?1 ORDER BY IDTERCERO",
    "SELECT * FROM CIU WHERE CODIGO >= ?1 AND CODIGO < ?1 || '!' AND rtrim(CODIGO) = ?1 ORDER BY CODIGO",
};
constexpr std::array<std::string_view, kPreparedCount - kExactCount> kClippedByTrim = {
    "SELECT * FROM IPF WHERE rtrim(CIAUSR) = ? AND rtrim(CODIGO) = ? ORDER BY length(CIAUSR), length(CODIGO)",
    "SELECT * FROM PRO WHERE rtrim(IDTERCERO) = ? ORDER BY length(IDTERCERO)",
    "SELECT * FROM CIU WHERE rtrim(CODIGO) = ? ORDER BY length(CODIGO)",
};


std::size_t index(TableId t) { return static_cast<std::size_t>(t); }
std::size_t index(Prepared p) { return static_cast<std::size_t>(p); }

struct Selection {
    std::unique_ptr<db::Rows> rows;
    ColumnMap map;
    std::string text;  // the UTF-8 statement that rows runs
    int row = 0;       // rows read of this run, for a message naming one
    // A master table's selection, read whole: its rows given one at a time.
    bool replaying = false;
    CachedRows replay;
    std::size_t replayed = 0;
};

struct KeyedStatement {
    std::unique_ptr<db::Statement> statement;
    ColumnMap map;
};

template <class T, std::size_t... I>
std::array<T, sizeof...(I)> per_table(std::index_sequence<I...>) {
    return {T(static_cast<TableId>(I))...};
}

// Everything the host keeps per thread. The connection is declared first so
// that it outlives the statements and results that belong to it.
struct ThreadTables {
    std::unique_ptr<db::Connection> connection;
    std::string source;
    // The source could not be opened: an unreachable server may take a
    // timeout per attempt, so the run reads without it rather than try at
    // every look-up; the next run tries again.
    bool open_failed = false;
    Error open_error;
    std::array<KeyedStatement, kPreparedCount> keyed;
    std::array<Selection, kTableCount> selections;
    // UTF-8 forms of the statement and the key values, reused from call to call.
    std::string sql, key1, key2;
    std::vector<std::string> ahead;  // UTF-8 forms of the selections read ahead
    std::vector<std::string> trace;
    std::array<Relation, kTableCount> relations = per_table<Relation>(std::make_index_sequence<kTableCount>());
    std::array<Access, kTableCount> accesses = per_table<Access>(std::make_index_sequence<kTableCount>());
    MastersAhead masters_ahead;

    void drop_connection() {
        selections = {};
        keyed = {};
        run_cache().clear();
        masters_ahead.clear();
        connection.reset();
    }
};

ThreadTables& tables() {
    thread_local ThreadTables t;
    return t;
}

void trace(std::string_view action, TableId t, int mode) {
    if (!host_setup().trace_tables) return;
    std::string line(action);
    line += ' ';
    line += table_name(t);
    line += ' ';
    line += std::to_string(mode);
    tables().trace.push_back(std::move(line));
}

// An error of the record's columns concerns the thread's database.
Error about_source(Error error) {
    if (error.subject.empty()) error.subject = db::printable_source(tables().source);
    return error;
}

// The kinds of read the run cache tells apart: a keyed look-up by its
// statement, a selection by its table.
char cache_kind(Prepared which) { return static_cast<char>(which); }
char cache_kind(TableId table) { return static_cast<char>('A' + index(table)); }

// The tables whose rows a run keeps once read.
bool is_master(TableId t) { return t == TableId::IPF || t == TableId::PRO || t == TableId::CIU || t == TableId::RET; }

void fill_from(const std::string& bytes, TableId table) { bytes.copy(static_cast<char*>(record_buffer(table)), bytes.size()); }

// Runs a keyed statement with the given key values; found: the record is
// cleared and filled from the first row.
Result<bool> first_row(Prepared which, TableId table, std::initializer_list<std::string_view> key) {
    auto statement = thread_statement(which);
    if (!statement) return statement.error();
    KeyedStatement& keyed = tables().keyed[index(which)];
    auto rows = (*statement)->run(key);
    if (!rows) return rows.error();
    const Result<bool> row = (*rows)->next();
    if (!row || !*row) {
        (*statement)->finish();
        return row;
    }
    auto filled = keyed.map.fill(*record_layout(table), **rows, record_buffer(table), 1);
    (*statement)->finish();
    if (!filled) return about_source(filled.error());
    return true;
}

// The row whose key fields equal the values (UTF-8, as the record holds
// them); failing that, the first whose key fields equal them once trailing
// blanks are left off both. A key read before in the run, or read ahead with
// the batch's masters, is answered as it was then; a read that failed is not kept.
Result<bool> look_up(Prepared exact, Prepared clipped, TableId table, std::initializer_list<std::string_view> key) {
    RunCache& cache = run_cache();
    if (const CachedRows* cached = cache.find(cache_kind(exact), key)) {
        if (cached->empty()) return false;
        fill_from(cached->front(), table);
        return true;
    }
    if (const std::string* ahead = tables().masters_ahead.find(table, key)) {
        fill_from(*ahead, table);
        cache.store(cache_kind(exact), key, {*ahead});
        return true;
    }
    Result<bool> found = first_row(exact, table, key);
    if (found && !*found) {
        const std::string_view* k = key.begin();
        found = key.size() == 1 ? first_row(clipped, table, {clip(k[0])})
                                : first_row(clipped, table, {clip(k[0]), clip(k[1])});
    }
    if (!found) return found;
    if (!*found)
        cache.store(cache_kind(exact), key, {});
    else
        cache.store(cache_kind(exact), key,
                    {std::string(static_cast<const char*>(record_buffer(table)), record_layout(table)->size)});
    return found;
}

Error table_read_error(TableId table, const std::string& source, const db::Connection& connection) {
    const std::string shown = db::printable_source(source);
    return error_with_detail("No se pudo leer la tabla " + std::string(table_name(table)) + " de la base de datos «" +
                                 shown + "»",
                             shown, connection.last_error());
}

// A master table's selection is read whole at once, kept for the run and
// given row by row from what was read; the record changes only at next().
// A read that fails is the selection's error, and nothing of it is kept.
Result<void> select_master(Selection& s, TableId table, db::Connection& connection, const std::string& sql,
                           const std::string& source) {
    s.rows.reset();
    s.replaying = false;
    RunCache& cache = run_cache();
    if (const CachedRows* cached = cache.find(cache_kind(table), {sql})) {
        s.replay = *cached;
    } else {
        auto query = connection.query(sql);
        if (!query || !*query) return table_read_error(table, source, connection);
        std::unique_ptr<db::Rows> rows = std::move(*query);
        s.replay.clear();
        std::string bytes(record_layout(table)->size, '\0');
        for (int row = 1;; ++row) {
            const Result<bool> more = rows->next();
            if (!more) return more.error();
            if (!*more) break;
            if (auto filled = s.map.fill(*record_layout(table), *rows, bytes.data(), row); !filled)
                return about_source(filled.error());
            s.replay.push_back(bytes);
        }
        cache.store(cache_kind(table), {sql}, s.replay);
    }
    s.replayed = 0;
    s.replaying = true;
    return {};
}

bool replay_next(Selection& s, TableId table) {
    if (s.replayed == s.replay.size()) {
        s.replaying = false;
        return false;
    }
    fill_from(s.replay[s.replayed++], table);
    return true;
}

// The key value in UTF-8, as the record holds it (trailing blanks kept).
std::string_view utf8_key(std::string& buffer, std::string_view value) {
    buffer.clear();
    append_cp1252_as_utf8(value, buffer);
    return buffer;
}

// A key of another table finds nothing in this one.
Result<bool> look_up_key(TableId table, Key key) {
    ThreadTables& t = tables();
    switch (key) {
        case Key::IPFLLAVE:
            if (table != TableId::IPF) return false;
            return look_up(Prepared::ipf_key, Prepared::ipf_key_clipped, table,
                           {utf8_key(t.key1, IPF.CIAUSR.view()), utf8_key(t.key2, IPF.CODIGO.view())});
        case Key::PROLLAVE:
            if (table != TableId::PRO) return false;
            return look_up(Prepared::pro_key, Prepared::pro_key_clipped, table, {utf8_key(t.key1, PRO.IDTERCERO.view())});
        case Key::CIULLAVE:
            if (table != TableId::CIU) return false;
            return look_up(Prepared::ciu_key, Prepared::ciu_key_clipped, table, {utf8_key(t.key1, CIU.CODIGO.view())});
    }
    return false;
}

}  // namespace

std::string_view table_name(TableId t) {
    switch (t) {
        case TableId::FCT: return "FCT";
        case TableId::FCTI: return "FCTI";
        case TableId::IPF: return "IPF";
        case TableId::PRO: return "PRO";
        case TableId::CIU: return "CIU";
        case TableId::RET: return "RET";
        case TableId::GCSS: return "GCSS";
        case TableId::DTS: return "DTS";
        case TableId::WDUM: return "WDUM";
    }
    return {};
}

db::Connection* thread_connection() {
    ThreadTables& t = tables();
    const std::string& source = host_setup().database;
    if (t.source == source && (t.connection || t.open_failed)) return t.connection.get();
    t.drop_connection();
    auto opened = db::open_database(source);
    if (opened)
        t.connection = std::move(*opened);
    else
        t.open_error = opened.error();
    t.source = source;
    t.open_failed = !t.connection;
    return t.connection.get();
}

void adopt_thread_connection(std::unique_ptr<db::Connection> connection) {
    ThreadTables& t = tables();
    t.drop_connection();
    t.connection = std::move(connection);
    t.source = host_setup().database;
    t.open_failed = false;
}

void renew_thread_connection_outside_run() {
    if (relation(TableId::FCT).opens() != 0) return;
    ThreadTables& t = tables();
    t.open_failed = false;
    // The next read opens the source anew, once.
    if (t.connection && t.connection->stale()) t.drop_connection();
}

std::string_view prepared_text(Prepared which, const db::Connection& connection) {
    const auto i = static_cast<std::size_t>(which);
    if (i < kExactCount) return kPreparedText[i];
    return connection.orders_text_by_bytes() ? kClippedByRange[i - kExactCount] : kClippedByTrim[i - kExactCount];
}

Result<db::Statement*> thread_statement(Prepared which) {
    db::Connection* connection = thread_connection();
    if (!connection) return tables().open_error;
    KeyedStatement& keyed = tables().keyed[index(which)];
    if (!keyed.statement) {
        // A statement that does not prepare is tried again at the next look-up: a lock may have gone.
        auto prepared = connection->prepare(prepared_text(which, *connection));
        if (!prepared) return prepared.error();
        keyed.statement = std::move(*prepared);
    }
    return keyed.statement.get();
}

void Relation::open(int mode) {
    // A run opens the invoice headers first: it may find the database again.
    if (table_ == TableId::FCT) tables().open_failed = false;
    if (table_ == TableId::FCT && opens_ == 0) {
        run_cache().begin_run();
        tables().masters_ahead.clear();
    }
    ++opens_;
    trace("open", table_, mode);
}

void Relation::close(int mode) {
    if (opens_ > 0) --opens_;
    // A selection left open would keep the database read-locked after the run.
    if (opens_ == 0) {
        Selection& s = tables().selections[index(table_)];
        s.rows.reset();
        s.replaying = false;
        if (table_ == TableId::FCT) {
            // A run that stopped leaves the reads ahead of invoices it did not reach.
            if (ThreadTables& t = tables(); t.connection) t.connection->forget_reads_ahead();
            run_cache().end_run();
            tables().masters_ahead.clear();
        }
    }
    trace("close", table_, mode);
}

void Access::use(int mode) { trace("use", table_, mode); }

Result<void> Access::set_sql(std::string_view statement) {
    ThreadTables& t = tables();
    db::Connection* connection = thread_connection();
    Selection& s = t.selections[index(table_)];
    if (!connection) {
        s.rows.reset();
        return t.open_error;
    }
    t.sql.clear();
    append_cp1252_as_utf8(statement, t.sql);
    if (is_master(table_)) return select_master(s, table_, *connection, t.sql, t.source);
    // The same text again (a retention concept repeats from invoice to
    // invoice) runs the statement already prepared, with its columns mapped.
    if (s.rows && s.text == t.sql && s.rows->rerun()) {
        s.row = 0;
        return {};
    }
    s.rows.reset();
    if (auto rows = connection->query(t.sql)) s.rows = std::move(*rows);
    if (!s.rows) return table_read_error(table_, t.source, *connection);
    s.text = t.sql;
    s.row = 0;
    return {};
}

Result<bool> Access::next() {
    Selection& s = tables().selections[index(table_)];
    if (s.replaying) return replay_next(s, table_);
    if (!s.rows) return false;
    const Result<bool> row = s.rows->next();
    if (!row || !*row) {
        s.rows.reset();
        return row;
    }
    ++s.row;
    if (void* record = record_buffer(table_)) {
        if (auto filled = s.map.fill(*record_layout(table_), *s.rows, record, s.row); !filled) {
            // A fault of this row's data leaves the rows after it to be read.
            if (filled.error().reach != Reach::row) s.rows.reset();
            return about_source(filled.error());
        }
    }
    return true;
}

Result<bool> Access::fetch(Key key) { return look_up_key(table_, key); }

Result<bool> Access::get(Key key) { return look_up_key(table_, key); }

void read_ahead(std::span<const SelectionAhead> selections) {
    db::Connection* connection = thread_connection();
    if (!connection) return;
    std::vector<std::string>& statements = tables().ahead;
    statements.clear();
    // A master table's rows are kept for the run once read.
    for (const SelectionAhead& s : selections)
        if (!is_master(s.table)) append_cp1252_as_utf8(s.statement, statements.emplace_back());
    if (!statements.empty()) connection->read_ahead(statements);
}

void read_masters_ahead(std::span<const std::string_view> consecutives) {
    ThreadTables& t = tables();
    t.masters_ahead.clear();
    if (relation(TableId::FCT).opens() == 0) return;
    db::Connection* connection = thread_connection();
    if (!connection || !connection->answers_from_afar()) return;
    t.masters_ahead.read(*connection, consecutives, GLO.CIAUSR.view());
}

Relation& relation(TableId t) { return tables().relations[index(t)]; }

Access& access(TableId t) { return tables().accesses[index(t)]; }

std::vector<std::string>& table_trace() { return tables().trace; }

}  // namespace vta
