// SPDX-License-Identifier: Apache-2.0
// The AttachedDocument that the electronic-invoicing provider returns: a
// container whose description texts carry the invoice as the DIAN received it
// and the DIAN's answer to it, each an XML document of its own. The file comes
// from outside: it is read without the network, without loading or declaring
// a document type and without expanding entities.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace vta {

// The values the container and its two documents hold, UTF-8, without the
// blanks around them.
struct AttachedDocument {
    std::string parent_id;      // the invoice number the container is for
    std::string sender_nit;     // the issuer's NIT as the container names it
    std::string invoice_id;     // the embedded invoice's number
    std::string invoice_uuid;   // the embedded invoice's CUFE
    std::string supplier_nit;   // the issuer's NIT as the embedded invoice names it
    std::string response_code;  // the DIAN's answer: 02 validated, 04 rejected
    std::string response_uuid;  // the CUFE the answer is about; empty when it names none
};

// The container in bytes; an error in Spanish (no file named: the caller
// knows it) when it is not well formed, declares a document type, or lacks
// one of the values or holds one twice.
Result<AttachedDocument> read_attached_document(std::string_view bytes);

}  // namespace vta
