// SPDX-License-Identifier: Apache-2.0
// Reads an amount in Spanish words back into its figures, so that tests can
// check that the words printed under a total name that total.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vta::test {

struct WordsAmount {
    bool negative = false;
    std::string pesos;  // decimal digits, no leading zero, "0" for none
    int cents = 0;
};

// text is UTF-8: "[MENOS] <number> PESO|PESOS|DE PESOS [CON <number> CENTAVO|CENTAVOS] M/CTE".
// nullopt when the words are not well formed: numbers out of order, a wrong
// singular or plural, "UN MIL", a word that is no number.
std::optional<WordsAmount> parse_amount_words(std::string_view text);

}  // namespace vta::test
