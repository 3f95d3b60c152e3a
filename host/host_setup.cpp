// SPDX-License-Identifier: Apache-2.0
#include "host/host_setup.h"

namespace vta {

HostSetup& host_setup() {
    static HostSetup setup;
    return setup;
}

std::optional<DeviceAnswers>& thread_device_answers() {
    thread_local std::optional<DeviceAnswers> answers;
    return answers;
}

}  // namespace vta
