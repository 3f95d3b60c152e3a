// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/records.h"
#include "invoice/bands.h"
#include "invoice/text_lines.h"
#include "tests/invoice/recording_printer.h"

namespace vta {
namespace {

class TextLines : public ::testing::Test {
protected:
    void SetUp() override {
        clear_record(FCT);
        st.report = &printer;
    }
    std::vector<std::string> concept_lines(const std::string& text) {
        FCT.CONCEPTO = text;
        print_concept_lines(st);
        std::vector<std::string> out;
        for (const auto& b : printer.bands()) {
            EXPECT_EQ(b.band, kConceptBand);
            out.push_back(b.CONCEPTO);
        }
        return out;
    }
    std::vector<std::string> observation_lines(const std::string& text) {
        for (auto& line : st.LOC.OBSERVACIONES) line = "old";
        FCT.OBSERVACIONES = text;
        fill_observation_lines(st);
        std::vector<std::string> out;
        for (const auto& line : st.LOC.OBSERVACIONES) out.emplace_back(line.view());
        return out;
    }
    RunState st;
    test::RecordingPrinter printer{st};
};

struct ConceptCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

TEST_F(TextLines, ConceptPrintsOneBandPerLine) {
    const std::string a150(150, 'A');
    const std::vector<ConceptCase> cases{
        {"CR LF separates", "A\r\nB", {"A", "B"}},
        {"no separator, trailing blanks removed", "  uno dos   ", {"  uno dos"}},
        {"150 characters keep 99", a150, {std::string(99, 'A')}},
        {"empty text prints one empty line", "", {""}},
        {"trailing CR LF gives a last empty line", "A\r\n", {"A", ""}},
        {"empty lines between", "A\r\n\r\nB", {"A", "", "B"}},
        {"CR eats the next character", "A\rBC", {"A", "C"}},
        {"LF alone does not cut", "A\nB\nC", {"A\nB\nC"}},
        {"blanks before CR removed", "A   \r\nB", {"A", "B"}},
        {"accented text kept", "Servicio t\xE9" "cnico\r\nA\xF1o 2026", {"Servicio t\xE9" "cnico", "A\xF1o 2026"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.calls.clear();
        EXPECT_EQ(concept_lines(c.text), c.lines);
        EXPECT_EQ(st.LOC.ENTERS, static_cast<int>(c.lines.size()) - 1);
    }
}

TEST_F(TextLines, ConceptLineIsEmptiedBeforeCounting) {
    st.LOC.CONCEPTO = "left over";
    FCT.CONCEPTO = "";
    print_concept_lines(st);
    ASSERT_EQ(printer.bands().size(), 1u);
    EXPECT_EQ(printer.bands()[0].CONCEPTO, "");
}

struct ObservationCase {
    const char* name;
    std::string text;
    std::vector<std::string> first;  // the entries that follow are expected empty
};

TEST_F(TextLines, ObservationsFillTheTenEntries) {
    std::string ten, eleven;
    for (int i = 1; i <= 10; ++i) ten += (i > 1 ? "\r\n" : "") + std::string("L") + std::to_string(i);
    eleven = ten + "\r\nL11\r\nL12";
    std::vector<std::string> ten_lines;
    for (int i = 1; i <= 10; ++i) ten_lines.push_back("L" + std::to_string(i));

    const std::vector<ObservationCase> cases{
        {"blank line in the middle", "X\r\n\r\nY", {"X", "", "Y"}},
        {"tab-first line stored empty", "\tcon tab\r\nB", {"", "B"}},
        {"control character first stored empty", "\x01x\r\nB", {"", "B"}},
        {"leading blanks before a letter kept", "   sangria", {"   sangria"}},
        {"empty text", "", {}},
        {"exactly ten lines", ten, ten_lines},
        {"more than ten lines keep the first ten", eleven, ten_lines},
        {"CR eats the next character", "A\rBC", {"A", "C"}},
        {"trailing CR LF", "Pago a 30 d\xED" "as\r\n", {"Pago a 30 d\xED" "as"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = c.first;
        expected.resize(10);
        EXPECT_EQ(observation_lines(c.text), expected);
    }
    EXPECT_TRUE(printer.calls.empty());
}

TEST_F(TextLines, CountingSkipsTrailingBlanksAndTheCharacterAfterEachCr) {
    const std::vector<std::pair<std::string, int>> cases{
        {"", 0}, {"A", 0}, {"A\r\nB", 1}, {"A\r\n", 1}, {"\r\r\r", 2}, {"A\r\n   ", 1}, {"A\n\nB", 0},
    };
    for (const auto& [text, enters] : cases) {
        SCOPED_TRACE(text);
        count_separators(st, text);
        EXPECT_EQ(st.LOC.ENTERS, enters);
    }
}

}  // namespace
}  // namespace vta
