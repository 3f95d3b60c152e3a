// SPDX-License-Identifier: Apache-2.0
// The byte copy shared by the text-file driver and the whole-file writer.
#pragma once

#include <cstddef>

namespace vta {

// Copies everything from the descriptor from, at its offset, to the descriptor
// to; 0, or the errno of the failing call. A short write is an error (EIO).
int copy_descriptor(int from, int to);

// Writes all n bytes; 0, or the errno of the failing call.
int write_all(int fd, const void* data, std::size_t n);

}  // namespace vta
