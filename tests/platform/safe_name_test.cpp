// SPDX-License-Identifier: Apache-2.0
#include "platform/files/safe_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vta {
namespace {

TEST(SafeNames, MakesTextsSafeFileNames) {
    const struct {
        std::string text, name;
    } cases[] = {
        {"FV-1001", "FV-1001.pdf"},
        {"FV/10\\02", "FV_10_02.pdf"},
        {"A:B*C?D\"E<F>G|H", "A_B_C_D_E_F_G_H.pdf"},
        {"..", "factura.pdf"},
        {"../../etc/passwd", "_.._etc_passwd.pdf"},
        {".oculto", "oculto.pdf"},
        {"FV 7. . ", "FV 7.pdf"},
        {"", "factura.pdf"},
        {"   ", "factura.pdf"},
        {"L\x01nea\tdos\n", "L_nea_dos_.pdf"},
        {"A\xD1O \x80", "A\xD1O \x80.pdf"},  // Windows-1252 Ñ and the euro sign stay
    };
    for (const auto& c : cases) {
        SafeNames names;
        EXPECT_EQ(names.next(c.text, ".pdf", "factura"), c.name) << c.text;
    }
}

TEST(SafeNames, NeverGivesANameTwiceWhateverTheCase) {
    SafeNames names;
    const char* texts[] = {"FV-1", "fv-1", "FV/1", "FV_1", "FV-1-2", "FV-1"};
    const char* expected[] = {"FV-1.pdf", "fv-1-2.pdf", "FV_1.pdf", "FV_1-2.pdf", "FV-1-2-2.pdf", "FV-1-3.pdf"};
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(names.next(texts[i], ".pdf", "x"), expected[i]);
}

// A batch's thousands of names: each new one is taken as it is, and every
// one asked again gets the next number, however far the names have grown.
TEST(SafeNames, ThousandsOfNamesStayTakenAsTheyGrow) {
    SafeNames names;
    for (int k = 0; k < 5000; ++k) ASSERT_EQ(names.next("FV-" + std::to_string(k), ".pdf", "x"), "FV-" + std::to_string(k) + ".pdf");
    for (int k = 0; k < 5000; k += 7) EXPECT_EQ(names.next("fv-" + std::to_string(k), ".pdf", "x"), "fv-" + std::to_string(k) + "-2.pdf");
    EXPECT_EQ(names.next("FV-4999", ".pdf", "x"), "FV-4999-2.pdf");
    EXPECT_EQ(names.next("FV-5000", ".pdf", "x"), "FV-5000.pdf");
}

}  // namespace
}  // namespace vta
