// SPDX-License-Identifier: Apache-2.0
// The message that carries an electronic invoice's package to its buyer, as
// a file any mail program or sendmail sends: RFC 5322 with MIME, lines ended
// by CR LF, every header in ASCII (texts beyond it as encoded words).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace vta {

struct MailMessage {
    std::string from;              // an address
    std::string from_name;         // shown beside it; UTF-8
    std::string to;                // an address; empty: the message names none
    std::string subject;           // UTF-8
    std::string text;              // the body, UTF-8
    std::string attachment_name;   // ASCII
    std::string attachment_bytes;  // a ZIP
    std::time_t date = 0;
};

// Whether text may stand as an address in a header: one local part, "@" and
// a domain, in printable ASCII without blanks, quotes, brackets, commas or
// semicolons, so that it can never end a header or add one.
bool mail_address_ok(std::string_view text);

// The message's bytes, with a Message-ID that no other message gets.
std::string mail_message(const MailMessage& m);

}  // namespace vta
