// SPDX-License-Identifier: Apache-2.0
#include "host/records.h"

namespace vta {

thread_local FctRecord FCT{};
thread_local FctiRecord FCTI{};
thread_local IpfRecord IPF{};
thread_local ProRecord PRO{};
thread_local CiuRecord CIU{};
thread_local RetRecord RET{};

}  // namespace vta
