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

# The package is the top-level project's to make: a project that takes palpix in packages itself.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
# `cpack -G DEB` in the build folder: one Debian package of everything installed, laid out
# under /usr. dpkg-shlibdeps declares the native libraries it links (GLUT, GL, the C++
# runtime); the Java runtime that loads it is declared here.
set(PALPIX_PACKAGE_CONTACT "palpix developers <palpix-devel@localhost>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
set(CPACK_PACKAGE_NAME palpix)
set(CPACK_PACKAGE_VENDOR palpix)
set(CPACK_PACKAGE_CONTACT "${PALPIX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "haptic workspace for Java desktop applications, with a simulated device")
# Debian wants the long description in lines of under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A native library that gives a Java application one window in which a sphere"
  "or a square is drawn with OpenGL and felt through a force-feedback haptic"
  "device. Holds the JNI library, the host jar palpix-host.jar, the demo"
  "palpix-demo, the simulated haptic device with its toolkit headers, and the"
  "CMake package of find_package(palpix).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file names libsimhaptics.so.0, the one library here that others link. It is
# written here rather than generated: CPack's own would warn that the JNI library has no
# versioned soname, which it needs none of, since a JVM loads it by its path and nothing
# links it.
if(TARGET simhaptics)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/shlibs
    CONTENT "libsimhaptics ${PROJECT_VERSION_MAJOR} palpix (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "default-jre-headless (>= 2:1.17) | java17-runtime-headless")
# palpix-plot draws with matplotlib; the rest of the package runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib")
include(CPack)
