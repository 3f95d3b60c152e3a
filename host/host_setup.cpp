#include "host/host_setup.h"

namespace vta {

HostSetup& host_setup() {
    static HostSetup setup;
    return setup;
}

std::function<bool(DeviceAnswers&)>& device_dialog_hook() {
    static std::function<bool(DeviceAnswers&)> hook;
    return hook;
}

}  // namespace vta
