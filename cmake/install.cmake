# Where everything goes on install, the CMake package and the pkg-config file a
# host program finds the module with, and the Debian package.
include(CMakePackageConfigHelpers)

install(TARGETS vta51cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vta51module vta51host EXPORT vta51Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/vta51)
# The runtime both use is private: no name to link it by, no headers of its own.
# The CMake package knows it only so that a host program's link finds it.
install(TARGETS vta51runtime EXPORT vta51Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(FILES include/vta51/vta51.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vta51)
install(FILES host/globals.h host/host_setup.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vta51/host)
install(FILES platform/base/text.h platform/base/text_list.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vta51/platform/base)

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
