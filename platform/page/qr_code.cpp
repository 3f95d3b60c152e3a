// SPDX-License-Identifier: Apache-2.0
#include "platform/page/qr_code.h"

#include <cerrno>
#include <memory>
#include <new>

#include <qrencode.h>

namespace vta {

namespace {

struct QrFree {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

}  // namespace

QrSymbol qr_symbol(std::string_view bytes) {
    errno = 0;
    // The lowest correction keeps the symbol smallest for modules of a size
    // every printer and reader resolves; the paper it is on is not worn.
    const std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(static_cast<int>(bytes.size()),
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_L));
    if (!code) {
        if (errno == ENOMEM) throw std::bad_alloc();
        return {};
    }
    QrSymbol q;
    q.modules = code->width;
    const std::size_t n = static_cast<std::size_t>(q.modules) * static_cast<std::size_t>(q.modules);
    q.dark.resize(n);
    // Bit 0 of a module's byte is set for a dark module.
    for (std::size_t i = 0; i < n; ++i) q.dark[i] = (code->data[i] & 1) != 0;
    return q;
}

}  // namespace vta
