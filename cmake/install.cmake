# SPDX-License-Identifier: Apache-2.0
# Where everything goes on install, the CMake package and the pkg-config file a
# host program finds the module with, and the Debian package.
include(CMakePackageConfigHelpers)

# Three parts, which the Debian packages follow: the command (vta51), the
# shared libraries (libvta51-1) and what a host program builds with
# (libvta51-dev).
install(TARGETS vta51cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
install(TARGETS vta51module vta51host EXPORT vta51Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The runtime both use is private: no name to link it by, no headers of its own.
# The CMake package knows it only so that a host program's link finds it.
install(TARGETS vta51runtime EXPORT vta51Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_SKIP)
# A prefix install finds its own libraries from where they lie, as CMake's
# install RPATH does, wherever the prefix is moved; an install into /usr (the
# Debian package) finds them where the system looks and keeps no RUNPATH.
file(RELATIVE_PATH bin_to_lib /root/${CMAKE_INSTALL_BINDIR} /root/${CMAKE_INSTALL_LIBDIR})
set_target_properties(vta51cli PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
set_target_properties(vta51module vta51host vta51runtime PROPERTIES INSTALL_RPATH "$ORIGIN")
function(vta51_no_runpath_in_usr component)
  set(files "")
  foreach(file IN LISTS ARGN)
    string(APPEND files " \"${file}\"")
  endforeach()
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      foreach(installed ${files})
        file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${installed}\")
      endforeach()
    endif()" COMPONENT ${component})
endfunction()
vta51_no_runpath_in_usr(command "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:vta51cli>")
vta51_no_runpath_in_usr(libraries "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:vta51module>"
  "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:vta51host>" "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:vta51runtime>")
install(FILES include/vta51/vta51.h include/vta51/messages.h include/vta51/outcome.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vta51 COMPONENT development)
# The host's own headers as public_headers.cmake rewrites them: <vta51/...> includes only.
install(DIRECTORY ${vta51_public_install_dir}/vta51 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vta51)
install(EXPORT vta51Targets NAMESPACE vta51:: DESTINATION ${config_dir} COMPONENT development)
configure_package_config_file(cmake/vta51Config.cmake.in ${PROJECT_BINARY_DIR}/vta51Config.cmake
  INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vta51ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vta51Config.cmake ${PROJECT_BINARY_DIR}/vta51ConfigVersion.cmake
  DESTINATION ${config_dir} COMPONENT development)

# The pkg-config file finds the prefix from where it lies, as the CMake package does.
file(RELATIVE_PATH pc_to_prefix /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(cmake/vta51.pc.in ${PROJECT_BINARY_DIR}/vta51.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vta51.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
# What a company's data must hold, which the command's messages point to.
install(FILES docs/datos.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT command)

if(PROJECT_IS_TOP_LEVEL)
  include(cmake/debian_packages.cmake)
endif()
