// SPDX-License-Identifier: Apache-2.0
#include "tests/support/amount_words.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace vta::test {

namespace {

constexpr std::array<std::string_view, 30> kUnits = {
    "", "UN", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE",
    "DIEZ", "ONCE", "DOCE", "TRECE", "CATORCE", "QUINCE", "DIECISÉIS", "DIECISIETE", "DIECIOCHO",
    "DIECINUEVE", "VEINTE", "VEINTIÚN", "VEINTIDÓS", "VEINTITRÉS", "VEINTICUATRO", "VEINTICINCO",
    "VEINTISÉIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
constexpr std::array<std::string_view, 10> kHundreds = {
    "", "CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS",
    "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
// Each a million times the one before, from MILLÓN (10^6) on.
constexpr std::array<std::string_view, 10> kScaleStems = {
    "MILL", "BILL", "TRILL", "CUATRILL", "QUINTILL", "SEXTILL", "SEPTILL", "OCTILL", "NONILL", "DECILL"};

int index_in(std::string_view word, const auto& table) {
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!word.empty() && table[i] == word) return static_cast<int>(i);
    return 0;
}

class Reader {
public:
    explicit Reader(std::string_view text) {
        for (std::size_t p = 0; p <= text.size();) {
            const std::size_t end = std::min(text.find(' ', p), text.size());
            words_.push_back(text.substr(p, end - p));
            p = end + 1;
        }
    }

    bool take(std::string_view word) {
        if (at_ < words_.size() && words_[at_] == word) {
            ++at_;
            return true;
        }
        return false;
    }
    std::string_view peek() const { return at_ < words_.size() ? words_[at_] : std::string_view{}; }
    bool done() const { return at_ == words_.size(); }

    // 1 to 999; 0 when no number word is here; -1 when the words are not a number.
    int below_thousand() {
        if (take("CIEN")) return 100;
        int value = 0;
        if (const int h = index_in(peek(), kHundreds)) {
            ++at_;
            value = 100 * h;
        }
        if (const int u = index_in(peek(), kUnits)) {
            ++at_;
            return value + u;
        }
        if (const int t = index_in(peek(), kTens)) {
            ++at_;
            value += 10 * t;
            if (take("Y")) {
                const int u = index_in(peek(), kUnits);
                if (u < 1 || u > 9) return -1;
                ++at_;
                value += u;
            }
            return value;
        }
        // "CIENTO" stands only before a rest: a hundred alone is "CIEN".
        return value == 100 ? -1 : value;
    }

    // 1 to 999 999, "MIL" without "UN" before it.
    int below_million() {
        const int high = below_thousand();
        if (high < 0) return -1;
        if (!take("MIL")) return high;
        if (high == 1) return -1;
        const int low = below_thousand();
        if (low < 0) return -1;
        return (high == 0 ? 1 : high) * 1000 + low;
    }

    // The scale of the word here (1 for MILLÓN or MILLONES ...), checked against the count before it.
    int scale(int count) {
        const std::string_view word = peek();
        for (std::size_t k = 0; k < kScaleStems.size(); ++k) {
            const std::string one = std::string(kScaleStems[k]) + "ÓN", many = std::string(kScaleStems[k]) + "ONES";
            if (word != one && word != many) continue;
            if ((count == 1) != (word == one)) return -1;
            ++at_;
            return static_cast<int>(k) + 1;
        }
        return 0;
    }

    // A whole number as digits; empty when the words are not one.
    std::string number() {
        if (take("CERO")) return "0";
        std::map<int, int, std::greater<>> groups;  // scale -> value below a million
        int last = 1000;
        while (true) {
            const int value = below_million();
            if (value <= 0) {
                if (value < 0 || groups.empty()) return {};
                break;
            }
            const int k = scale(value);
            if (k < 0 || k >= last) return {};
            groups[k] = value;
            last = k;
            if (k == 0) break;
        }
        std::string digits;
        for (int k = groups.begin()->first; k >= 0; --k) {
            const auto it = groups.find(k);
            std::string group = std::to_string(it == groups.end() ? 0 : it->second);
            if (!digits.empty()) group.insert(0, 6 - group.size(), '0');
            digits += group;
        }
        return digits;
    }

private:
    std::vector<std::string_view> words_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<WordsAmount> parse_amount_words(std::string_view text) {
    Reader r(text);
    WordsAmount a;
    a.negative = r.take("MENOS");
    a.pesos = r.number();
    if (a.pesos.empty()) return std::nullopt;
    // "DE PESOS" after a whole number of millions, "PESO" after one.
    const bool millions = a.pesos.size() > 6 && a.pesos.ends_with("000000");
    if (millions ? !(r.take("DE") && r.take("PESOS")) : !r.take(a.pesos == "1" ? "PESO" : "PESOS")) return std::nullopt;
    if (r.take("CON")) {
        a.cents = r.below_thousand();
        if (a.cents < 1 || a.cents > 99 || !r.take(a.cents == 1 ? "CENTAVO" : "CENTAVOS")) return std::nullopt;
    }
    if (!r.take("M/CTE") || !r.done()) return std::nullopt;
    if (a.negative && a.pesos == "0" && a.cents == 0) return std::nullopt;
    return a;
}

}  // namespace vta::test
