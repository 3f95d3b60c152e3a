#include "host/host_setup.h"

namespace vta {

HostSetup& host_setup() {
    static HostSetup setup;
    return setup;
}

}  // namespace vta
