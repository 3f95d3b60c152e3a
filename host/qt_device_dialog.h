// SPDX-License-Identifier: Apache-2.0
// The output-device dialog of the Qt face: the person chooses where the
// pages go before the run starts.
#pragma once

#include "host/host_setup.h"

namespace vta {

// Modal; prefilled from answers. OK stores the choices in answers (Windows-1252)
// and yields true; Cancel or closing the dialog yields false and leaves them.
bool run_device_dialog(DeviceAnswers& answers);

}  // namespace vta
