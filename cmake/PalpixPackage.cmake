# The CMake package of an installed palpix: find_package(palpix) finds the host jar and
# the JNI library's folder, and in a build with the simulated device palpix::simhaptics.
include(CMakePackageConfigHelpers)

set(PALPIX_PACKAGE_HAS_SIMHAPTICS FALSE)
if(TARGET simhaptics)
  set(PALPIX_PACKAGE_HAS_SIMHAPTICS TRUE)
  install(EXPORT palpix-targets
    NAMESPACE palpix::
    FILE palpix-targets.cmake
    DESTINATION ${PALPIX_INSTALL_CMAKEDIR})
endif()

configure_package_config_file(cmake/palpix-config.cmake.in
  ${PROJECT_BINARY_DIR}/palpix-config.cmake
  INSTALL_DESTINATION ${PALPIX_INSTALL_CMAKEDIR}
  PATH_VARS PALPIX_INSTALL_JARDIR PALPIX_INSTALL_JNIDIR)
# 0.x: a new minor version may change what the package offers.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/palpix-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/palpix-config.cmake
    ${PROJECT_BINARY_DIR}/palpix-config-version.cmake
  DESTINATION ${PALPIX_INSTALL_CMAKEDIR})
