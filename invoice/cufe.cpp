// SPDX-License-Identifier: Apache-2.0
#include "invoice/cufe.h"

#include <charconv>
#include <cmath>

#include "host/digest.h"
#include "platform/base/encoding.h"

namespace vta {

std::string cufe_composition(const CufeFields& f) {
    std::string s;
    for (const std::string* part : {&f.NumFac, &f.FecFac, &f.HorFac, &f.ValFac}) s += *part;
    s += "01";
    s += f.ValIva;
    s += "04";
    s += f.ValInc;
    s += "03";
    s += f.ValIca;
    for (const std::string* part : {&f.ValTot, &f.NitOFE, &f.NumAdq, &f.ClTec, &f.TipoAmbiente}) s += *part;
    return s;
}

// The electronic invoice's document is UTF-8, and so are the bytes its code is computed on.
std::string cufe(const CufeFields& f) { return sha384_hex(cp1252_to_utf8(cufe_composition(f))); }

std::string cufe_amount(double value) {
    char text[400];
    // Beyond this the int64 below would overflow, and a double holds no cents anyway.
    constexpr double kLargest = 9e14;
    if (!(std::abs(value) < kLargest)) {
        const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
        return {text, r.ptr};
    }
    // The annex truncates to the cent. Whole ten-thousandths first, so that an
    // amount meant to have cents but held a hair below them (1123.01 - 0.01)
    // keeps its last cent.
    const long long cents = std::llround(value * 10000) / 100;  // truncates toward zero
    const unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    char* p = text;
    if (cents < 0) *p++ = '-';
    p = std::to_chars(p, text + sizeof text, magnitude / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return {text, p};
}

std::string nit_digits(std::string_view nit) {
    std::string digits;
    for (char c : nit) {
        if (c == '-') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

}  // namespace vta
