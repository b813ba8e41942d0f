# Finds a vendor haptic toolkit under PALPIX_VENDOR_ROOT and makes it palpix::toolkit.
# Only the find logic: no vendor toolkit can be tried on the build machines.
if(NOT PALPIX_VENDOR_ROOT)
  message(FATAL_ERROR "PALPIX_HAPTICS=vendor needs PALPIX_VENDOR_ROOT, the toolkit's install folder")
endif()
find_path(PALPIX_VENDOR_INCLUDE_DIR HD/hd.h PATHS "${PALPIX_VENDOR_ROOT}" PATH_SUFFIXES include NO_DEFAULT_PATH)
find_library(PALPIX_VENDOR_HD_LIBRARY NAMES HD PATHS "${PALPIX_VENDOR_ROOT}" PATH_SUFFIXES lib lib64 NO_DEFAULT_PATH)
find_library(PALPIX_VENDOR_HL_LIBRARY NAMES HL PATHS "${PALPIX_VENDOR_ROOT}" PATH_SUFFIXES lib lib64 NO_DEFAULT_PATH)
if(NOT PALPIX_VENDOR_INCLUDE_DIR OR NOT EXISTS "${PALPIX_VENDOR_INCLUDE_DIR}/HL/hl.h"
   OR NOT PALPIX_VENDOR_HD_LIBRARY OR NOT PALPIX_VENDOR_HL_LIBRARY)
  message(FATAL_ERROR "No haptic toolkit under '${PALPIX_VENDOR_ROOT}': need include/HD/hd.h, include/HL/hl.h and the HD and HL libraries in lib/")
endif()
add_library(palpix_vendor_toolkit INTERFACE)
target_include_directories(palpix_vendor_toolkit INTERFACE "${PALPIX_VENDOR_INCLUDE_DIR}")
target_link_libraries(palpix_vendor_toolkit INTERFACE "${PALPIX_VENDOR_HL_LIBRARY}" "${PALPIX_VENDOR_HD_LIBRARY}")
add_library(palpix::toolkit ALIAS palpix_vendor_toolkit)
set(PALPIX_BUILD_TESTS OFF CACHE BOOL "The tests drive the simulated device" FORCE)
set(PALPIX_BUILD_BENCHMARKS OFF CACHE BOOL "The benchmarks drive the simulated device" FORCE)
