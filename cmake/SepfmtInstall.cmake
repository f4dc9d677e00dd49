# What `cmake --install` adds to the command, the plug-in, its language
# modules and rpx.h (installed by their own folders): a pkg-config file and a
# CMake package, both relocatable, so a host finds the header and the plug-in
# wherever the prefix ends up.
include(CMakePackageConfigHelpers)

set(SEPFMT_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/sepfmt)
set(SEPFMT_INSTALL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# pkg-config: the prefix is found relative to the .pc file itself.
file(RELATIVE_PATH SEPFMT_PC_PREFIX_FROM_PCFILEDIR /${SEPFMT_INSTALL_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" SEPFMT_PC_PREFIX_FROM_PCFILEDIR "${SEPFMT_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/sepfmt.pc.in ${PROJECT_BINARY_DIR}/sepfmt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sepfmt.pc DESTINATION ${SEPFMT_INSTALL_PKGCONFIG_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/sepfmtConfig.cmake.in
  ${PROJECT_BINARY_DIR}/sepfmtConfig.cmake
  INSTALL_DESTINATION ${SEPFMT_INSTALL_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR SEPFMT_INSTALL_PLUGIN_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/sepfmtConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/sepfmtConfig.cmake ${PROJECT_BINARY_DIR}/sepfmtConfigVersion.cmake
  DESTINATION ${SEPFMT_INSTALL_CMAKE_DIR})
