// SPDX-License-Identifier: Apache-2.0
// How a table's result columns fill its record: per record a list of the
// columns it takes, by name, with the place and kind of their field.
#pragma once

#include <cstddef>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "host/database.h"
#include "host/tables.h"
#include "platform/base/result.h"

namespace vta {

enum class ColumnKind {
    text,  // UTF-8 in the database, Windows-1252 zero-terminated in the record, cut at its width
    real,  // 8-byte double
    date,  // ISO 'YYYY-MM-DD' in the database, the 4-byte table date in the record
};

struct ColumnField {
    std::string_view column;
    std::size_t offset;
    ColumnKind kind;
    std::size_t width;  // bytes of the field, the zero byte of a text included
    bool optional = false;  // a table without the column leaves the field empty
    // A text that later looks up rows of key_table (empty: a text only
    // printed). With a '?' for a character Windows-1252 lacks it could find
    // another row, and so could a key of a fixed width of key_chars
    // characters cut at that width: such a value, trailing blanks aside, is
    // an error of its row. A key of no fixed width (key_chars 0) is cut as
    // any text: the table it looks up keys its rows by what the cut keeps.
    std::string_view key_table = {};
    std::size_t key_chars = 0;
};

struct RecordLayout {
    std::string_view table;
    std::span<const ColumnField> fields;
    std::size_t size;
};

// nullptr for the tables the module opens but never reads.
const RecordLayout* record_layout(TableId t);

// Why a text (UTF-8) of a key field could not look up its own row, as the end
// of a sentence ("tiene más de los 20 caracteres de su campo"); empty when it
// can, or when the field is no key. The run leaves out an invoice for it.
std::string key_fault(const ColumnField& field, std::string_view text);
// The calling thread's record buffer of the table; nullptr as above.
void* record_buffer(TableId t);

// The columns of the layout that the result lacks, in the layout's order.
std::vector<std::string_view> missing_columns(const RecordLayout& layout, const db::Rows& rows);

// The columns of one result matched to the record's fields by name (any
// case), at the first row of each run of a statement: a statement kept
// prepared names its columns anew only once it runs, and another program may
// have rebuilt the table in between. Columns without a field are ignored.
class ColumnMap {
public:
    // Clears the record, then copies the current row (row, from 1, of its
    // selection) into it: NULL, and an empty text in a date's column, leave
    // the field empty or 0. A value that is not a number in a number's column,
    // not a date in a date's, or a key its field cannot hold, is an error of
    // the row (Reach::row) naming its value, table and column; a result that
    // lacks a column of the record is an error of the database.
    Result<void> fill(const RecordLayout& layout, const db::Rows& rows, void* record, int row);

private:
    Result<void> bind(const RecordLayout& layout, const db::Rows& rows);
    bool bound_to(const RecordLayout& layout, const db::Rows& rows) const;

    const RecordLayout* layout_ = nullptr;
    std::vector<int> field_of_column_;  // -1 for an ignored column
    // The columns the map was made for, in their order: the same names again
    // make the same map, so that a statement run once per invoice matches
    // its names to the fields only when they change.
    std::vector<std::string> names_;
};

}  // namespace vta
