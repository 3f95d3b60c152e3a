// SPDX-License-Identifier: Apache-2.0
// The report's bands and controls that the invoice generation prints or sets,
// under the names the invoice code reads best.
#pragma once

#include "form/controls.h"

namespace vta {

inline constexpr int kLogoControl = LOGO;
inline constexpr int kItemBand = DETAIL1;
inline constexpr int kConceptBand = UNNAMED_2;
inline constexpr int kTotalsBand = UNNAMED_4;

}  // namespace vta
