// SPDX-License-Identifier: Apache-2.0
// What the command checks of the printing choices before the run, so that a
// wrong name is told at once and not after the preview.
#pragma once

#include <string>

#include "host/host_setup.h"
#include "platform/base/result.h"

namespace vta {

// The printer is one of the machine's queues (else the message lists them, or
// tells that the print scheduler does not answer),
// the PDF's folder exists, and the folder of the per-invoice PDFs exists or
// is created. An error naming the printer or folder otherwise.
Result<void> printing_choices_ok(const DeviceAnswers& device);

}  // namespace vta
