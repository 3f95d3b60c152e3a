#include "invoice/cufe.h"

#include <charconv>
#include <cmath>

#include "host/digest.h"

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

std::string cufe(const CufeFields& f) { return sha384_hex(cufe_composition(f)); }

std::string cufe_amount(double value) {
    // Whole cents first: a difference of amounts such as 0.3 - 0.1 lies a hair
    // below its cent, and a negative zero must not print a sign.
    double cents = std::round(value * 100);
    if (cents == 0 || !std::isfinite(cents)) cents = 0;
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, cents / 100, std::chars_format::fixed, 2);
    return {text, r.ptr};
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
