// SPDX-License-Identifier: Apache-2.0
// MONTOESC: for any amount, the words read back as the amount rounded to the
// cent; an amount too large for the words, or not a number, gives none.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/cents.h"
#include "fuzz/check.h"
#include "host/services.h"
#include "platform/base/encoding.h"
#include "tests/support/amount_words.h"

using namespace vta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, data + 1, std::min<std::size_t>(size - 1, sizeof bits));
    // The bytes as a double, or as whole cents or pesos, which invoices hold far more often.
    double amount;
    switch (data[0] % 3) {
        case 0: std::memcpy(&amount, &bits, sizeof amount); break;
        case 1: amount = static_cast<double>(static_cast<std::int64_t>(bits)) / 100; break;
        default: amount = static_cast<double>(static_cast<std::int64_t>(bits)); break;
    }

    const std::string words = MONTOESC(amount);
    if (!std::isfinite(amount)) {
        fuzz::check(words.empty(), "what is not a number has no words");
        return 0;
    }
    const fuzz::Cents expected = fuzz::cents_of(amount);
    if (expected.pesos.size() > 66) {
        fuzz::check(words.empty(), "10^66 pesos and more have no words");
        return 0;
    }
    const auto read = test::parse_amount_words(cp1252_to_utf8(words));
    fuzz::check(read.has_value(), "the words are well formed");
    fuzz::check(read->pesos == expected.pesos, "the words name the pesos");
    fuzz::check(read->cents == expected.cents, "the words name the cents");
    fuzz::check(read->negative == (amount < 0 && (expected.pesos != "0" || expected.cents != 0)),
                "the words say MENOS for a negative amount that is not zero in cents");
    return 0;
}
