# Where everything goes on install, the CMake package and the pkg-config file a
# host program finds the module with, and the Debian package.
include(CMakePackageConfigHelpers)

install(TARGETS vta51cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vta51module vta51host EXPORT vta51Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The runtime both use is private: no name to link it by, no headers of its own.
# The CMake package knows it only so that a host program's link finds it.
install(TARGETS vta51runtime EXPORT vta51Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
# A prefix install finds its own libraries from where they lie, as CMake's
# install RPATH does, wherever the prefix is moved; an install into /usr (the
# Debian package) finds them where the system looks and keeps no RUNPATH.
file(RELATIVE_PATH bin_to_lib /root/${CMAKE_INSTALL_BINDIR} /root/${CMAKE_INSTALL_LIBDIR})
set_target_properties(vta51cli PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
set_target_properties(vta51module vta51host vta51runtime PROPERTIES INSTALL_RPATH "$ORIGIN")
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    foreach(installed \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:vta51cli>\"
                      \"${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:vta51module>\"
                      \"${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:vta51host>\"
                      \"${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:vta51runtime>\")
      file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${installed}\")
    endforeach()
  endif()")
install(FILES include/vta51/vta51.h include/vta51/messages.h include/vta51/outcome.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vta51)
# The host's own headers as public_headers.cmake rewrites them: <vta51/...> includes only.
install(DIRECTORY ${vta51_public_install_dir}/vta51 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vta51)
install(EXPORT vta51Targets NAMESPACE vta51:: DESTINATION ${config_dir})
configure_package_config_file(cmake/vta51Config.cmake.in ${PROJECT_BINARY_DIR}/vta51Config.cmake
  INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vta51ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vta51Config.cmake ${PROJECT_BINARY_DIR}/vta51ConfigVersion.cmake
  DESTINATION ${config_dir})

# The pkg-config file finds the prefix from where it lies, as the CMake package does.
file(RELATIVE_PATH pc_to_prefix /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(cmake/vta51.pc.in ${PROJECT_BINARY_DIR}/vta51.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vta51.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# What a company's data must hold, which the command's messages point to.
install(FILES docs/datos.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME vta51)
  set(CPACK_PACKAGE_VENDOR "vta51")
  set(CPACK_PACKAGE_CONTACT "vta51 <vta51@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The pages name Arial and Garamond: Liberation Sans stands in for Arial, the
  # package's own Garamond Lining for Garamond.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fontconfig")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, qt6-translations-l10n")
  include(CPack)
endif()
