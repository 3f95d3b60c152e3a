// SPDX-License-Identifier: Apache-2.0
#include "host/destination.h"

#include "platform/base/text.h"

namespace vta {

Destination destination_of(std::string_view destino) {
    if (equals_padded(destino, destination_name(Destination::disk))) return Destination::disk;
    for (const Destination d : {Destination::screen, Destination::file, Destination::metafile})
        if (equals_padded_nocase(destino, destination_name(d))) return d;
    return Destination::other;
}

std::string_view destination_name(Destination d) {
    switch (d) {
        case Destination::screen: return "Pantalla";
        case Destination::disk: return "Disco";
        case Destination::file: return "Archivo";
        case Destination::metafile: return "MetaFile";
        case Destination::other: break;
    }
    return {};
}

}  // namespace vta
