// The company block of the page header, read once per run from the host's settings.
#pragma once

#include <cstdint>

namespace vta {

struct WorkingRecord;

// The one-byte argument every settings read passes, the logo read included.
inline constexpr std::uint8_t kSettingsFlag = 1;

void read_company_header(WorkingRecord& LOC);

}  // namespace vta
