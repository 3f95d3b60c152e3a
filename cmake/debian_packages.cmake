# SPDX-License-Identifier: Apache-2.0
# The Debian packages, made by CPack from the three install components:
#   vta51         the command, its manual page and completion, the demo's logo
#   libvta51-1    libvta51.so.1, libvta51host.so.1, the private runtime, the faces
#   libvta51-dev  the headers, the CMake package, vta51.pc, the names to link by
# `cpack --config build/CPackConfig.cmake` makes them into build/; each is
# stripped, names its libraries' packages (shlibs) and carries the copyright
# file and the changelog, so that lintian --pedantic passes them.

# The version and the maintainer come from the changelog's latest entry, said once.
set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^vta51 \\(([^)]+)\\)" changelog_head "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "La última entrada de cmake/debian/changelog es la versión «${CMAKE_MATCH_1}» "
    "y el proyecto es la ${PROJECT_VERSION}: añada una entrada para esta versión.")
endif()
file(STRINGS ${changelog} trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
string(REGEX MATCH "^ -- (.+>)  " trailer "${trailer}")
set(maintainer "${CMAKE_MATCH_1}")

# Every package's own copyright file and changelog, only in the packages.
set(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${debian_changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${changelog} ${PROJECT_BINARY_DIR}/debian/changelog
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(vta51changelog ALL DEPENDS ${debian_changelog})
set(components command libraries development)
set(packages vta51 libvta51-1 libvta51-dev)
foreach(component package IN ZIP_LISTS components packages)
  install(FILES cmake/debian/copyright ${debian_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# What lintian says of the libraries' package that is so by design, and why.
install(FILES cmake/debian/libvta51-1.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME libvta51-1 COMPONENT libraries EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_PACKAGE_NAME vta51)
# Each package's synopsis is the first line of its description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_VENDOR vta51)
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vta51)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME vta51)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION misc)
# The command uses more of the host library than a host program may (see
# host/exports.map): it works with the libraries of its own version only.
set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS "libvta51-1 (= ${PROJECT_VERSION})")
# dpkg-shlibdeps finds our own libraries where CPack stages their package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../libraries/usr/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS "cups-client, qt6-translations-l10n")
set(CPACK_COMPONENT_COMMAND_DESCRIPTION "${PROJECT_DESCRIPTION}
La orden vta51 imprime las facturas de venta de una empresa desde su base de
datos (SQLite o PostgreSQL): en la pantalla, en metarchivos WMF, en PDF o
PDF/A y en impresoras CUPS. Importa los datos de una empresa desde archivos
CSV y crea una empresa de demostración para probarla.")

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libvta51-1)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
# The pages name Arial and Garamond: Liberation Sans stands in for Arial, the
# package's own Garamond Lining for Garamond.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS "fonts-liberation2, fontconfig")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION "Módulo de impresión de facturas de venta (bibliotecas)
libvta51.so imprime las facturas de venta que un programa anfitrión le pide
(VTA51); libvta51host.so es el anfitrión que la llama: variables globales,
acceso a la base de datos de la empresa, ventanas y el resultado de cada
impresión. El paquete trae también la biblioteca interna que ambas usan y
las fuentes Garamond Lining con que se dibujan las páginas.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvta51-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvta51-1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Módulo de impresión de facturas de venta (desarrollo)
Las cabeceras <vta51/...>, el paquete de CMake (vta51::vta51) y el archivo
vta51.pc, para construir un programa anfitrión que imprime facturas de venta
con el módulo y sabe, por el resultado de cada impresión, qué se imprimió.")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/no_ldconfig_scripts.cmake)
include(CPack)
