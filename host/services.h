// SPDX-License-Identifier: Apache-2.0
// Host environment and utility services the module calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace vta {

// 1 when the company database grants the user the process of the application
// (a PERMISOS row with the three; the application without trailing blanks), else 0.
// A right that cannot be read is an error naming the database, never a refusal.
Result<std::uint8_t> O_VERIFI(std::string_view user, std::string_view application, std::string_view process);

// The output-device dialog: fills the KRX output globals from the host's
// answers and sets GLOBALRESPONSE, 1 when the dialog was completed, else 2.
void O_GETDEV();

// One complete SQL string literal for text (quotes doubled, the text taken up
// to a zero byte): no input can end the literal or change the statement.
// Backslashes stay as they are, as SQLite and standard-conforming PostgreSQL read them.
std::string FNSQLFMT(std::string_view text);

// The one-byte argument the module passes in every settings read, the logo read included.
inline constexpr std::uint8_t kSettingsFlag = 1;

// The value of a setting of the company in GLO.CIAUSR: the host set-up's
// settings answer first, then the company's VSV table; else the default
// (empty when none is given). A read that fails is an error naming the key and
// the database, never the default: a company's name and NIT are not guessed.
// Never writes.
Result<std::string> LEERVSV(std::string_view key, std::optional<std::uint8_t> flag = std::nullopt,
                            std::optional<std::string_view> description = std::nullopt,
                            std::optional<std::string_view> type = std::nullopt,
                            std::optional<std::string_view> default_value = std::nullopt);

// The amount in Spanish words, upper case, Windows-1252, as Colombian invoices
// write it, rounded to the cent. Empty for a value that is not a number or
// reaches 10^66 pesos.
std::string MONTOESC(double amount);

}  // namespace vta
