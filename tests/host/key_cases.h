// SPDX-License-Identifier: Apache-2.0
// Item keys as the look-ups compare them, the same on every engine: case
// counts, trailing blanks on either side do not, and of the rows that differ
// only by them the one of the very value wins.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/records.h"
#include "host/tables.h"
#include "tests/support/results.h"

namespace vta::test {

// Item rows of company 01 that another program kept with blanks after their
// keys, and one with a tab, for the cases below.
inline constexpr const char* kPaddedItemRows =
    "INSERT INTO IPF VALUES ('02', 'P1', 'Otra empresa', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01', 'P1', 'Producto uno', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01', 'SVC-01 ', 'Servicio con blanco', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01  ', 'Q1', 'Empresa con blancos', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01', 'X1  ', 'Con dos blancos', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01', 'X1 ', 'Con un blanco', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01', 'X1', 'Exacto', 'N', 'DB', 'O');"
    "INSERT INTO IPF VALUES ('01', 'T1\t', 'Con tabulador', 'N', 'DB', 'O');";

struct ItemKeyCase {
    std::string company, code;
    const char* description;  // nullptr: not found
};

inline std::vector<ItemKeyCase> padded_item_cases() {
    return {
        {"01", "P1", "Producto uno"},
        {"02", "P1", "Otra empresa"},
        {"03", "P1", nullptr},
        {"01", "P1 ", "Producto uno"},
        {"01", "SVC-01", "Servicio con blanco"},
        {"01", "Q1", "Empresa con blancos"},
        {"01 ", "Q1 ", "Empresa con blancos"},
        {"01", "X1", "Exacto"},
        {"01", "X1 ", "Con un blanco"},
        {"01", "X1  ", "Con dos blancos"},
        {"01", "X1   ", "Exacto"},
        {"01", "T1", nullptr},  // a tab is no blank
        {"01", "p1", nullptr},
        {"01", "", nullptr},
        {"0", "P1", nullptr},
        {"01", "P", nullptr},
    };
}

// Looks each item up through the calling thread's tables.
inline void expect_item_look_ups(const std::vector<ItemKeyCase>& cases) {
    for (const ItemKeyCase& c : cases) {
        clear_record(IPF);
        IPF.CIAUSR = c.company;
        IPF.CODIGO = c.code;
        const Result<bool> result = access(TableId::IPF).fetch(Key::IPFLLAVE);
        if (c.description) {
            EXPECT_TRUE(a_row(result)) << c.company << "/" << c.code;
            EXPECT_EQ(IPF.DESCRIPCION.view(), c.description);
        } else {
            EXPECT_TRUE(no_row(result)) << c.company << "/" << c.code;
            EXPECT_EQ(IPF.DESCRIPCION.view(), "");
        }
    }
}

}  // namespace vta::test
