// The company block of the page header, read once per run from the host's settings.
#pragma once

namespace vta {

struct WorkingRecord;

void read_company_header(WorkingRecord& LOC);

}  // namespace vta
