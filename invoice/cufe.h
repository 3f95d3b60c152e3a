// SPDX-License-Identifier: Apache-2.0
// The CUFE, the unique code of an electronic sales invoice: SHA-384 of the
// invoice's key values in the order of the DIAN's technical annex.
#pragma once

#include <string>
#include <string_view>

namespace vta {

// The values as they enter the code, already written out (Windows-1252).
struct CufeFields {
    std::string NumFac;        // invoice number
    std::string FecFac;        // issue date, YYYY-MM-DD
    std::string HorFac;        // issue time with the offset, HH:MM:SS-05:00
    std::string ValFac;        // amount before taxes
    std::string ValIva;        // VAT, tax 01
    std::string ValInc;        // consumption tax, tax 04
    std::string ValIca;        // municipal tax, tax 03
    std::string ValTot;        // amount to pay
    std::string NitOFE;        // the issuer's NIT, digits only
    std::string NumAdq;        // the customer's identification
    std::string ClTec;         // technical key of the numbering resolution
    std::string TipoAmbiente;  // 1 production, 2 test
};

// The fields joined without separators, each tax value after its tax code.
std::string cufe_composition(const CufeFields& f);

// SHA-384 of the composition in UTF-8: 96 lower-case hexadecimal digits.
std::string cufe(const CufeFields& f);

// An amount as the code writes it: truncated to the cent, as the annex asks,
// two decimals after a point, no thousands separators, "-" only below zero
// ("1123.00").
std::string cufe_amount(double value);

// The NIT's digits before its check digit: "900.555.121 - 3" gives "900555121".
std::string nit_digits(std::string_view nit);

}  // namespace vta
