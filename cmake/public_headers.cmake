# SPDX-License-Identifier: Apache-2.0
# The installed headers a host includes, every one as <vta51/...>, so that a
# host's own header of the same name (a platform/base/text.h of its own) and
# ours never take each other's place. The host's headers include each other
# by their place in the source tree: the installed copies say <vta51/...>
# instead, and in the build tree a forwarding header of that name leads to
# the source file itself, which the module's own code includes too.
set(vta51_public_internal_headers host/globals.h host/host_setup.h platform/base/text.h platform/base/text_list.h)
set(vta51_public_build_dir ${PROJECT_BINARY_DIR}/public)
set(vta51_public_install_dir ${PROJECT_BINARY_DIR}/public-install)
foreach(header IN LISTS vta51_public_internal_headers)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${header})
  file(READ ${PROJECT_SOURCE_DIR}/${header} text)
  string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <vta51/\\1>" text "${text}")
  # Written only when it changes, so that a new configure rebuilds nothing.
  get_filename_component(folder ${header} DIRECTORY)
  file(MAKE_DIRECTORY ${vta51_public_install_dir}/vta51/${folder} ${vta51_public_build_dir}/vta51/${folder})
  file(WRITE ${PROJECT_BINARY_DIR}/public-header.tmp "${text}")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/public-header.tmp ${vta51_public_install_dir}/vta51/${header} ONLY_IF_DIFFERENT)
  file(WRITE ${PROJECT_BINARY_DIR}/public-header.tmp "#include \"${PROJECT_SOURCE_DIR}/${header}\"\n")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/public-header.tmp ${vta51_public_build_dir}/vta51/${header} ONLY_IF_DIFFERENT)
endforeach()
