// SPDX-License-Identifier: Apache-2.0
// A read that fails while an invoice is being read stops the run there: that
// invoice is withdrawn, the ones before stay whole, the outcome says why. A
// value of one invoice's rows that its field cannot take leaves out only that
// invoice. Real faults on a real SQLite file: the file cut short under the
// run, a column that is gone, a value that is no number, a key longer than its field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/schema.h"
#include "invoice/bands.h"
#include "platform/base/text.h"
#include "tests/invoice/company_fixture.h"
#include "tests/invoice/fault_at_band.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using test::Item;

using test::FaultAtBand;

class ReadError : public test::CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        company();
    }
    void company() {
        city("11001", "Bogotá D.C.");
        customer("800123", "7", "Cliente S.A.S.", "11001");
        master("SERV", "Servicio", "N", "CR", "O");
    }
    // A company database of its own for the next case of a table, and a run state as new.
    void next_case() {
        sqlite3_close(db);
        const std::string path = (dir / ("empresa-" + std::to_string(++cases_) + ".db")).string();
        ASSERT_TRUE(succeeded(create_company_database(path)));
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        host_setup().database = path;
        company();
        st.outcome = {};
        printer.calls.clear();
        printer.whole_bands = 0;
    }
    int cases_ = 0;
    std::string path() const { return host_setup().database; }
    // Items of the given value, each on its own row.
    void many_items(const std::string& cnsfct, int count, double valor) {
        sql("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " + std::to_string(count) +
                ") INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
                "SELECT ?, 'SERV', " + std::to_string(valor) + ", 'CR', 0, '', '' FROM n",
            {cnsfct});
    }
    // In a company of its own, invoices 1 and 3 that print and invoice 2 of the given rows between them, all run.
    void run_around_invoice_two(const std::function<void()>& invoice_two) {
        next_case();
        invoice("1", "FV-1", "800123");
        item("1", {"SERV", 100, "CR", 0, "", ""});
        invoice_two();
        invoice("3", "FV-3", "800123");
        item("3", {"SERV", 300, "CR", 0, "", ""});
        run({"1", "2", "3"});
    }
    // Invoice 2 printed nothing, for the fault its message names; 1 and 3 printed whole.
    void expect_invoice_two_left_out(const std::string& message) {
        ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
        EXPECT_EQ(numbers_printed(), (std::vector<std::string>{"FV-1", "FV-3"}));
        for (const auto& b : printer.bands()) EXPECT_NE(b.N_FACTURA, "FV-2");
        EXPECT_EQ(st.outcome.invoices_printed, 2);
        ASSERT_EQ(st.outcome.unprinted.size(), 1u);
        const UnprintedInvoice& left_out = st.outcome.unprinted[0];
        EXPECT_EQ(left_out.consecutive, "2");
        EXPECT_EQ(left_out.reason, Unprinted::data_fault);
        EXPECT_EQ(left_out.error.reach, Reach::row);
        EXPECT_NE(left_out.error.message.find(message), std::string::npos) << left_out.error.message;
        EXPECT_FALSE(st.invoice_fault);
    }
    std::vector<std::string> numbers_printed() const {
        std::vector<std::string> numbers;
        for (const auto& b : printer.bands())
            if (b.band == kTotalsBand) numbers.push_back(b.N_FACTURA);
        return numbers;
    }
};

TEST_F(ReadError, AFileCutShortMidInvoiceWithdrawsThatInvoiceAndStopsTheRun) {
    invoice("1", "FV-1", "800123");
    many_items("1", 3, 100);
    // Enough rows that the items of invoice 2 are read from the file as the run goes.
    invoice("2", "FV-2", "800123");
    many_items("2", 4000, 10);
    invoice("3", "FV-3", "800123");
    many_items("3", 1, 300);
    // Invoice 1 prints 3 item bands; the cut comes at invoice 2's fifth.
    FaultAtBand faulty(printer, kItemBand, 8, [&] { std::filesystem::resize_file(path(), 8192); });
    st.report = &faulty;
    run({"1", "2", "3"});

    ASSERT_TRUE(st.outcome.failed());
    EXPECT_EQ(st.outcome.failure->consecutive, "2");
    const std::string& message = st.outcome.failure->error.message;
    EXPECT_NE(message.find("No se pudo leer la base de datos «" + path() + "»: database disk image is malformed."),
              std::string::npos)
        << message;
    EXPECT_EQ(printer.withdrawals, 1);
    // Only invoice 1 is left, whole, up to its totals.
    EXPECT_EQ(numbers_printed(), std::vector<std::string>{"FV-1"});
    for (const auto& b : printer.bands()) EXPECT_EQ(b.N_FACTURA, "FV-1");
    EXPECT_EQ(printer.bands().back().band, kTotalsBand);
    EXPECT_EQ(printer.bands().back().TOTAL, 300);
    EXPECT_EQ(st.outcome.invoices_printed, 1);
    EXPECT_TRUE(st.outcome.unprinted.empty());
}

TEST_F(ReadError, AColumnGoneFromATableTheRunReadsFailsTheRunNamingIt) {
    struct Case {
        const char* name;
        const char* change;
        const char* consecutive;
        const char* expected;
    };
    const Case cases[] = {
        {"item value", "ALTER TABLE FCTI DROP COLUMN VALOR", "1", "La tabla FCTI no tiene la columna VALOR"},
        {"item class", "ALTER TABLE IPF DROP COLUMN CLASE", "1", "La tabla IPF no tiene la columna CLASE"},
        {"city name", "ALTER TABLE CIU DROP COLUMN NOMBRE", "1", "La tabla CIU no tiene la columna NOMBRE"},
        {"retention", "ALTER TABLE RET DROP COLUMN DESCRIPCION", "1", "La tabla RET no tiene la columna DESCRIPCION"},
        // The keyed look-up's own statement no longer prepares: not "no such item".
        {"item key", "ALTER TABLE IPF RENAME COLUMN CODIGO TO COD", "1", "no such column: CODIGO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        next_case();
        invoice("1", "FV-1", "800123");
        item("1", {"SERV", 100, "CR", 0, "", ""});
        // A withholding line: its description comes from RET.
        master("RTE", "Retefuente", "C", "DB", "R");
        retention("R1", "Retención en la fuente");
        item("1", {"RTE", 4, "DB", 2.5, "R1", ""});
        sql(c.change, {});
        run({"1"});
        ASSERT_TRUE(st.outcome.failed());
        EXPECT_EQ(st.outcome.failure->consecutive, c.consecutive);
        EXPECT_NE(st.outcome.failure->error.message.find(c.expected), std::string::npos)
            << st.outcome.failure->error.message;
        EXPECT_TRUE(numbers_printed().empty());
        EXPECT_TRUE(printer.bands().empty());
    }
}

// SQLite keeps a text that reads as a number as a number in a REAL column;
// any other text stays a text, and a column declared otherwise keeps every
// text. An amount that is no number leaves out its invoice, never another.
TEST_F(ReadError, AnItemValueThatIsNoNumberLeavesOutItsInvoiceNamingTheColumn) {
    struct Case {
        const char* stored;  // SQL expression for FCTI.VALOR of the second item of invoice 2
        bool as_text_column;
        double total;         // when it reads as a number
        const char* shown;    // the value the message shows, when it does not
    };
    const Case cases[] = {
        {"'12.5'", false, 112.5, nullptr},
        {"' 12.5 '", true, 112.5, nullptr},
        {"'12.5'", true, 112.5, nullptr},
        {"NULL", false, 100, nullptr},
        {"'abc'", false, 0, "abc"},
        {"''", false, 0, ""},
        {"'12,5'", true, 0, "12,5"},
        {"'1e999'", true, 0, "1e999"},
        // Too great for a double: SQLite keeps it as an infinity.
        {"9e999", false, 0, "Inf"},
        {"-9e999", false, 0, "-Inf"},
        {"x'00ff'", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::string(c.as_text_column ? " in a TEXT column" : ""));
        run_around_invoice_two([&] {
            if (c.as_text_column) {
                sql("DROP TABLE FCTI", {});
                sql("CREATE TABLE FCTI (CNSFCT TEXT, CODIGO TEXT, VALOR TEXT, NATURALEZA TEXT, TASA DOUBLE PRECISION, "
                    "CPTORETEN TEXT, OMITIR TEXT)",
                    {});
                item("1", {"SERV", 100, "CR", 0, "", ""});
            }
            invoice("2", "FV-2", "800123");
            item("2", {"SERV", 100, "CR", 0, "", ""});
            sql(std::string("INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
                            "VALUES ('2', 'SERV', ") + c.stored + ", 'CR', 0, '', '')",
                {});
        });
        if (c.total > 0) {
            ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
            ASSERT_EQ(numbers_printed(), (std::vector<std::string>{"FV-1", "FV-2", "FV-3"}));
            EXPECT_TRUE(st.outcome.unprinted.empty());
            for (const auto& b : printer.bands()) {
                if (b.band == kTotalsBand && b.N_FACTURA == "FV-2") {
                    EXPECT_EQ(b.TOTAL, c.total);
                }
            }
        } else {
            expect_invoice_two_left_out(std::string("» de la columna FCTI.VALOR no es un número."));
            if (c.shown) {
                EXPECT_NE(st.outcome.unprinted[0].error.message.find(std::string("«") + c.shown + "»"), std::string::npos)
                    << st.outcome.unprinted[0].error.message;
            }
        }
    }
}

std::string repeated(std::string_view text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

// A key cut to its field would look up another row, one whose key is the cut
// text, and print it on the invoice: a key longer than its fixed field, like
// any value its field cannot take, leaves out its invoice, and the batch goes on.
TEST_F(ReadError, AFaultOfOneInvoicesDataLeavesOutThatInvoiceAndTheBatchGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> invoice_two;
        std::string message;
    };
    const std::string twenty = "90012345678901234567";
    const std::string enye_20 = repeated("Ñ", 20);
    // Another customer's key is the invoice's cut to 20 characters.
    const auto customer_past_its_key = [&](const std::string& cut, const std::string& more) {
        customer(cut, "1", "Otro Cliente S.A.S.", "11001");
        invoice("2", "FV-2", cut + more);
    };
    const Case cases[] = {
        {"customer", [&] { customer_past_its_key(twenty, "8"); },
         "El valor «" + twenty + "8» de la columna FCT.IDTERCERO tiene más de los 20 caracteres de su campo."},
        {"customer of characters of two bytes", [&] { customer_past_its_key(enye_20, "Ñ"); },
         "El valor «" + enye_20 + "Ñ» de la columna FCT.IDTERCERO tiene más de los 20 caracteres de su campo."},
        // Windows-1252 lacks the Cyrillic letter: the record would hold a '?' in its place.
        {"customer of a character the record cannot hold",
         [&] {
             customer("?800123", "1", "Otro Cliente S.A.S.", "11001");
             invoice("2", "FV-2", "Ж800123");
         },
         "El valor «Ж800123» de la columna FCT.IDTERCERO lleva caracteres que Windows-1252 no tiene: cambiados por "
         "«?», podría encontrar otra fila de la tabla PRO."},
        {"city of the invoice", [&] { invoice("2", "FV-2", "800123", "110012"); },
         "El valor «110012» de la columna FCT.CIUDAD tiene más de los 5 caracteres de su campo."},
        {"city of the customer",
         [&] {
             customer("800124", "3", "Cliente Dos", "110012");
             invoice("2", "FV-2", "800124");
             item("2", {"SERV", 100, "CR", 0, "", ""});
         },
         "El valor «110012» de la columna PRO.CIUDAD tiene más de los 5 caracteres de su campo."},
        {"due date",
         [&] {
             invoice("2", "FV-2", "800123");
             sql("UPDATE FCT SET F_VENCE = '30/03/2026' WHERE CNSFCT = '2'", {});
         },
         "El valor «30/03/2026» de la columna FCT.F_VENCE no es una fecha (AAAA-MM-DD)."},
        // The fault is met after the invoice's first item printed: that line is withdrawn.
        {"item code of a character the record cannot hold",
         [&] {
             invoice("2", "FV-2", "800123");
             item("2", {"SERV", 100, "CR", 0, "", ""});
             item("2", {"SERVЖ", 50, "CR", 0, "", ""});
         },
         "El valor «SERVЖ» de la columna FCTI.CODIGO lleva caracteres que Windows-1252 no tiene"},
        {"rate",
         [&] {
             invoice("2", "FV-2", "800123");
             item("2", {"SERV", 100, "CR", 0, "", ""});
             sql("INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
                 "VALUES ('2', 'IVA', 0, 'CR', 'diecinueve', '', '')",
                 {});
         },
         "El valor «diecinueve» de la columna FCTI.TASA no es un número."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_around_invoice_two(c.invoice_two);
        expect_invoice_two_left_out(c.message);
    }
}

// A consecutive that selects two invoice headers, one of them faulty: the other prints.
TEST_F(ReadError, OfTwoHeadersOfOneConsecutiveTheFaultyOneAloneIsLeftOut) {
    for (const bool faulty_first : {true, false}) {
        SCOPED_TRACE(faulty_first ? "faulty header first" : "faulty header second");
        run_around_invoice_two([&] {
            const auto faulty = [&] { invoice("2", "FV-2A", "800123", "110012"); };
            if (faulty_first) faulty();
            invoice("2", "FV-2B", "800123");
            if (!faulty_first) faulty();
            item("2", {"SERV", 200, "CR", 0, "", ""});
        });
        ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
        EXPECT_EQ(numbers_printed(), (std::vector<std::string>{"FV-1", "FV-2B", "FV-3"}));
        ASSERT_EQ(st.outcome.unprinted.size(), 1u);
        EXPECT_EQ(st.outcome.unprinted[0].consecutive, "2");
        EXPECT_EQ(st.outcome.unprinted[0].reason, Unprinted::data_fault);
        EXPECT_NE(st.outcome.unprinted[0].error.message.find("FCT.CIUDAD"), std::string::npos);
    }
}

// Codes and concepts of no fixed width are data as they come: cut as the item
// master and the retentions key them, they find their own rows.
TEST_F(ReadError, AnItemCodeLongerThanTheMastersKeyFindsItsItemByItsFirstThirtyCharacters) {
    const std::string code_30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    const std::string concept_446(446, 'R');
    run_around_invoice_two([&] {
        master(code_30, "Servicio largo", "N", "CR", "O");
        master("RTE", "Retefuente", "C", "DB", "R");
        retention(concept_446, "Retención larga");
        invoice("2", "FV-2", "800123");
        item("2", {code_30 + "45678XY", 100, "CR", 0, "", ""});               // 38 characters
        item("2", {code_30 + "456789ABCDEFGHI", 50, "CR", 0, "", ""});       // 45 characters
        item("2", {"RTE", 4, "DB", 2.5, concept_446 + "S", ""});
    });
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    EXPECT_EQ(numbers_printed(), (std::vector<std::string>{"FV-1", "FV-2", "FV-3"}));
    EXPECT_TRUE(st.outcome.unprinted.empty());
    std::vector<std::string> lines;
    std::string withholding;
    for (const auto& b : printer.bands()) {
        if (b.N_FACTURA != "FV-2") continue;
        if (b.band == kItemBand) lines.push_back(std::string(clip(b.COD_IPF)) + " " + std::string(clip(b.DES_IPF)));
        if (b.band == kTotalsBand) withholding = b.DES_RETEFUENTE;
    }
    // The line's field keeps 16 characters of the code; the page prints 10.
    EXPECT_EQ(lines, (std::vector<std::string>{"ABCDEFGHIJKLMNOP SERVICIO LARGO", "ABCDEFGHIJKLMNOP SERVICIO LARGO"}));
    EXPECT_TRUE(withholding.starts_with("Retenci\xF3n larga ")) << withholding;
}

// A key that fits its field looks up its own row; a text that is only printed
// is cut at its field, as ever.
TEST_F(ReadError, AKeyThatFitsItsFieldFindsItsRowAndAPrintedTextIsCut) {
    struct Case {
        const char* name;
        std::function<void()> invoice_two;
        std::string test::PrintedBand::*field;
        std::string printed;  // Windows-1252, trailing blanks aside
    };
    const std::string twenty = "90012345678901234567";
    const Case cases[] = {
        {"customer key of the field's 20 characters",
         [&] {
             customer(twenty.substr(0, 19), "1", "Otro Cliente S.A.S.", "11001");
             customer(twenty, "1", "Cliente Veinte S.A.S.", "11001");
             invoice("2", "FV-2", twenty);
         },
         &test::PrintedBand::RAZONSOCIAL, "Cliente Veinte S.A.S."},
        {"customer key of 20 characters of two bytes",
         [&] {
             customer(repeated("Ñ", 20), "1", "Cliente Eñe", "11001");
             invoice("2", "FV-2", repeated("Ñ", 20));
         },
         &test::PrintedBand::RAZONSOCIAL, "Cliente E\xF1" "e"},
        {"customer key of a question mark of its own",
         [&] {
             customer("800?ñ", "1", "Cliente Signo", "11001");
             invoice("2", "FV-2", "800?ñ");
         },
         &test::PrintedBand::RAZONSOCIAL, "Cliente Signo"},
        // Texts compare without their trailing blanks: cutting blanks leaves the key as it was.
        {"city code with a blank past its field", [&] { invoice("2", "FV-2", "800123", "11001 "); },
         &test::PrintedBand::CIUDADFCT, "Bogot\xE1 D.C.,07.03.2026"},
        {"company name printed cut to 200",
         [&] {
             customer("800125", "9", std::string(250, 'N'), "11001");
             invoice("2", "FV-2", "800125");
         },
         &test::PrintedBand::RAZONSOCIAL, std::string(200, 'N')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_around_invoice_two(c.invoice_two);
        ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
        EXPECT_EQ(numbers_printed(), (std::vector<std::string>{"FV-1", "FV-2", "FV-3"}));
        std::vector<std::string> printed;
        for (const auto& b : printer.bands())
            if (b.N_FACTURA == "FV-2") printed.emplace_back(clip(b.*c.field));
        EXPECT_NE(std::find(printed.begin(), printed.end(), c.printed), printed.end())
            << (printed.empty() ? "" : printed.back());
    }
}

}  // namespace
}  // namespace vta
