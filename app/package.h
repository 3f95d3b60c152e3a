// SPDX-License-Identifier: Apache-2.0
// The package each printed electronic invoice's buyer receives: one ZIP with
// the AttachedDocument the provider returned and the invoice's PDF/A, made
// only once the XML is proved to be the invoice on the page and validated by
// the DIAN; with mail, an .eml carrying it besides.
#pragma once

#include <string>
#include <vector>

#include "host/run_outcome.h"

namespace vta {

struct PackageRun {
    std::string folder;     // where the packages go, UTF-8
    std::string documents;  // the provider's AttachedDocuments, UTF-8
    bool mail = false;
    std::string pdf_folder;  // where the run put one PDF/A per invoice, Windows-1252
    std::string database;    // the company database's source
    std::string company;     // Windows-1252
};

struct PackageResult {
    int made = 0;
    std::vector<std::string> messages;  // one per invoice without its package, or for the whole set; UTF-8
    bool failed() const { return !messages.empty(); }
};

// Checks each electronic invoice of the outcome against its AttachedDocument
// and puts the packages of those that pass in place as one set, with the
// consecutives they took.
PackageResult make_packages(const PackageRun& run, const RunOutcome& outcome);

}  // namespace vta
