// SPDX-License-Identifier: Apache-2.0
// The form's field controls bound to the run's working record and to the
// calling thread's FCT, PRO and CIU buffers.
#pragma once

#include "form/bindings.h"

namespace vta {

struct RunState;

Bindings bind_fields(RunState& state);

}  // namespace vta
