// SPDX-License-Identifier: Apache-2.0
// The folders a run with packages needs, checked and made before the run.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace vta {

// The AttachedDocuments' folder exists; the packages' folder exists or is
// created (one level, like the per-invoice PDFs'). Both UTF-8.
Result<void> package_folders_ok(const std::string& packages, const std::string& documents);

// A private folder of $TMPDIR for the run's per-invoice PDFs when the person
// asked for none: removed with everything in it when this goes.
class PrivatePdfFolder {
public:
    PrivatePdfFolder() = default;
    ~PrivatePdfFolder();
    PrivatePdfFolder(const PrivatePdfFolder&) = delete;
    PrivatePdfFolder& operator=(const PrivatePdfFolder&) = delete;
    // Makes the folder; its name (UTF-8), or an error.
    Result<std::string> make();

private:
    std::string path_;
};

}  // namespace vta
