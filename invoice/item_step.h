// SPDX-License-Identifier: Apache-2.0
// The items of one invoice: item lines, the invoice base, the VAT rate and the
// withholding lines, as the classification of each item decides.
#pragma once

#include <span>
#include <string_view>

#include "invoice/run_state.h"

namespace vta {

enum class ClassificationMode { item_nature, master_nature };

enum class ItemEffect {
    item_line_subtract,   // item band, then LOC.VALOR -= FCTI.VALOR
    item_line_add,        // item band, then LOC.VALOR += FCTI.VALOR
    rate_subtract,        // LOC.TASA rate text, LOC.TASA1 -= FCTI.TASA
    rate_add,             // LOC.TASA rate text, LOC.TASA1 += FCTI.TASA
    rate_replace,         // LOC.TASA rate text, LOC.TASA1 = FCTI.TASA
    income_tax_line,      // LOC.DES_RETEFUENTE and LOC.TASARETEF
    vat_withholding_line, // LOC.DES_RETEIVA and LOC.TASARETEI
};

// One row of the decision table. A null class is not tested; skip_omitted
// leaves out rows whose FCTI.OMITIR is "1".
struct ClassificationRule {
    ClassificationMode mode;
    std::string_view nature;
    std::string_view tipo;
    const char* clase;
    bool skip_omitted;
    ItemEffect effect;
};

std::span<const ClassificationRule> classification_rules();

// The rule for one item, or nullptr when the item prints and changes nothing.
const ClassificationRule* classify(ClassificationMode mode, std::string_view nature, std::string_view tipo,
                                   std::string_view clase, std::string_view omitir);

// Runs over the FCTI rows of the invoice in FCT.
void item_step(RunState& st);

// Leaves in RET the first row whose concept is FCTI.CPTORETEN, or a cleared record.
void retention_lookup(RunState& st);

}  // namespace vta
