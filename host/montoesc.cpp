// SPDX-License-Identifier: Apache-2.0
// The amount in words as Colombian invoices print it under the total:
// "MIL CUATROCIENTOS TREINTA Y UN PESOS M/CTE".
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "host/services.h"

#include "platform/base/decimal.h"
#include "platform/base/encoding.h"

namespace vta {

namespace {

// The words are kept in UTF-8 for legibility and converted once at the end.
// "UN" and "VEINTIÚN" are the apocopated forms: every number here is
// followed by a noun (pesos, centavos, mil, millones).
constexpr std::array<std::string_view, 30> kUnits = {
    "CERO", "UN", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE",
    "DIEZ", "ONCE", "DOCE", "TRECE", "CATORCE", "QUINCE", "DIECISÉIS", "DIECISIETE", "DIECIOCHO",
    "DIECINUEVE", "VEINTE", "VEINTIÚN", "VEINTIDÓS", "VEINTITRÉS", "VEINTICUATRO", "VEINTICINCO",
    "VEINTISÉIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
constexpr std::array<std::string_view, 10> kHundreds = {
    "", "CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS",
    "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

// Long scale: each name is a million times the one before.
struct ScaleName {
    std::string_view one, many;
};
constexpr std::array<ScaleName, 10> kScales = {{
    {"MILLÓN", "MILLONES"}, {"BILLÓN", "BILLONES"}, {"TRILLÓN", "TRILLONES"},
    {"CUATRILLÓN", "CUATRILLONES"}, {"QUINTILLÓN", "QUINTILLONES"}, {"SEXTILLÓN", "SEXTILLONES"},
    {"SEPTILLÓN", "SEPTILLONES"}, {"OCTILLÓN", "OCTILLONES"}, {"NONILLÓN", "NONILLONES"},
    {"DECILLÓN", "DECILLONES"}}};
constexpr std::size_t kMaxDigits = 6 * (kScales.size() + 1);

void add_word(std::string& out, std::string_view word) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += word;
}

// 1 to 999.
void below_thousand(int n, std::string& out) {
    const int h = n / 100, rest = n % 100;
    if (h > 0) add_word(out, n == 100 ? std::string_view("CIEN") : kHundreds[static_cast<std::size_t>(h)]);
    if (rest == 0) return;
    if (rest < 30) {
        add_word(out, kUnits[static_cast<std::size_t>(rest)]);
        return;
    }
    add_word(out, kTens[static_cast<std::size_t>(rest / 10)]);
    if (rest % 10 != 0) {
        add_word(out, "Y");
        add_word(out, kUnits[static_cast<std::size_t>(rest % 10)]);
    }
}

// 1 to 999 999: "MIL", never "UN MIL".
void below_million(int n, std::string& out) {
    const int thousands = n / 1000, rest = n % 1000;
    if (thousands > 1) below_thousand(thousands, out);
    if (thousands > 0) add_word(out, "MIL");
    if (rest > 0) below_thousand(rest, out);
}

int group_value(std::string_view digits) {
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

// A whole number given by its decimal digits, without leading zeros, at most kMaxDigits.
void number_words(std::string_view digits, std::string& out) {
    if (digits.empty()) {
        add_word(out, kUnits[0]);
        return;
    }
    const std::size_t groups = (digits.size() + 5) / 6;
    std::size_t start = 0;
    for (std::size_t g = groups; g-- > 0;) {
        const std::size_t len = digits.size() - start - 6 * g;
        const int value = group_value(digits.substr(start, len));
        start += len;
        if (value == 0) continue;
        if (g == 0) {
            below_million(value, out);
        } else if (value == 1) {
            add_word(out, "UN");
            add_word(out, kScales[g - 1].one);
        } else {
            below_million(value, out);
            add_word(out, kScales[g - 1].many);
        }
    }
}

}  // namespace

std::string MONTOESC(double amount) {
    if (!std::isfinite(amount)) return {};
    char rounded[kDecimalDigitsCapacity];
    const std::size_t n = rounded_digits(amount, 2, rounded);
    std::string pesos(rounded, n - 2);
    const int cents = (rounded[n - 2] - '0') * 10 + (rounded[n - 1] - '0');
    const std::size_t first = pesos.find_first_not_of('0');
    const std::string_view digits = first == std::string::npos ? std::string_view{} : std::string_view(pesos).substr(first);
    if (digits.size() > kMaxDigits) return {};

    std::string words;
    if (amount < 0 && (!digits.empty() || cents > 0)) words = "MENOS";
    number_words(digits, words);
    if (digits == "1")
        add_word(words, "PESO");
    else if (digits.size() > 6 && digits.substr(digits.size() - 6) == "000000")
        add_word(words, "DE PESOS");
    else
        add_word(words, "PESOS");
    if (cents > 0) {
        add_word(words, "CON");
        number_words(std::to_string(cents), words);
        add_word(words, cents == 1 ? "CENTAVO" : "CENTAVOS");
    }
    add_word(words, "M/CTE");
    return utf8_to_cp1252(words);
}

}  // namespace vta
