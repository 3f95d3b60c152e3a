// SPDX-License-Identifier: Apache-2.0
// Bytes in storage that only grows: filled by an encoder and reused file after
// file, so that a page allocates nothing once the first is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vta {

struct ByteBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

}  // namespace vta
