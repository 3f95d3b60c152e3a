// SPDX-License-Identifier: Apache-2.0
#include "vta51/vta51.h"

#include "run/run.h"

extern "C" __attribute__((visibility("default"))) void VTA51(void) { vta::run_vta51(); }
