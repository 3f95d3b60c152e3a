// The numbers of the report's bands and controls that the invoice generation
// prints or sets.
#pragma once

namespace vta {

inline constexpr int kLogoControl = 2;  // ?LOGO
inline constexpr int kItemBand = 42;    // ?DETAIL1
inline constexpr int kConceptBand = 46; // ?UNNAMED:2
inline constexpr int kTotalsBand = 48;  // ?UNNAMED:4

}  // namespace vta
