// SPDX-License-Identifier: Apache-2.0
// A program that links the host's objects (vta51hoststatic) must not load
// libvta51host.so as well: the process would hold two copies of the host's
// state (globals, per-thread tables, the run's outcome), and the module's
// code would read one while the test sets the other. Such a program stops
// before it runs anything. Compiled into every program that links the host's
// objects (an interface source of vta51hoststatic).
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int is_shared_host(dl_phdr_info* info, std::size_t, void*) {
    return info->dlpi_name && std::strstr(info->dlpi_name, "/libvta51host.so") ? 1 : 0;
}

[[maybe_unused]] const bool one_host = [] {
    if (dl_iterate_phdr(is_shared_host, nullptr) != 0) {
        std::fputs("Este programa enlaza el código del anfitrión y carga también libvta51host.so: "
                   "enlace solo vta51hoststatic.\n",
                   stderr);
        std::abort();
    }
    return true;
}();

}  // namespace
