// SPDX-License-Identifier: Apache-2.0
// Where a run's pages go, as KRX.DESTINO names it: read in this one place.
#pragma once

#include <array>
#include <string_view>

namespace vta {

enum class Destination {
    screen,    // "Pantalla": the preview, then the printer if it says so
    disk,      // "Disco": printed into the file the base names, by the generic printer
    file,      // "Archivo": an empty plain file named after the base
    metafile,  // "MetaFile": the page images copied under the base, with their list file
    other,     // a name that is none of them; the module shows it on the screen
};

inline constexpr std::array<Destination, 4> kDestinations{Destination::screen, Destination::disk, Destination::file,
                                                         Destination::metafile};

// "Disco" is compared exactly, as the module does; the others in any case.
// Trailing blanks never count.
Destination destination_of(std::string_view destino);

// The name a person types and the module compares.
std::string_view destination_name(Destination d);

}  // namespace vta
