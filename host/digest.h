// SPDX-License-Identifier: Apache-2.0
// Message digests the module needs, from the system's cryptographic library.
#pragma once

#include <string>
#include <string_view>

namespace vta {

// SHA-384 of the bytes as 96 lower-case hexadecimal digits.
std::string sha384_hex(std::string_view bytes);

}  // namespace vta
