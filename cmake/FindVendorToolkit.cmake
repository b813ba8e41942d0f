# find_package(VendorToolkit): a vendor haptic toolkit, its include/HD/hd.h and
# include/HL/hl.h and its libraries HD and HL, under PALPIX_VENDOR_ROOT (or, when that is
# empty, in the system's usual places). Makes the imported targets VendorToolkit::HD and
# VendorToolkit::HL, and VendorToolkit_FOUND.

# A new root must not keep what an old one found.
if(DEFINED _VendorToolkit_SEARCHED_ROOT AND NOT _VendorToolkit_SEARCHED_ROOT STREQUAL PALPIX_VENDOR_ROOT)
  unset(VendorToolkit_INCLUDE_DIR CACHE)
  unset(VendorToolkit_HD_LIBRARY CACHE)
  unset(VendorToolkit_HL_LIBRARY CACHE)
endif()
set(_VendorToolkit_SEARCHED_ROOT "${PALPIX_VENDOR_ROOT}" CACHE INTERNAL
    "PALPIX_VENDOR_ROOT of the last search for the vendor toolkit")

set(_VendorToolkit_where "")
if(PALPIX_VENDOR_ROOT)
  set(_VendorToolkit_where PATHS "${PALPIX_VENDOR_ROOT}" NO_DEFAULT_PATH)
endif()
find_path(VendorToolkit_INCLUDE_DIR HL/hl.h ${_VendorToolkit_where} PATH_SUFFIXES include
  DOC "Folder of the vendor toolkit's HD/hd.h and HL/hl.h")
find_library(VendorToolkit_HD_LIBRARY HD ${_VendorToolkit_where} PATH_SUFFIXES lib lib64
  DOC "The vendor toolkit's device library (libHD)")
find_library(VendorToolkit_HL_LIBRARY HL ${_VendorToolkit_where} PATH_SUFFIXES lib lib64
  DOC "The vendor toolkit's haptic rendering library (libHL)")
set(VendorToolkit_HD_HEADER "")
if(VendorToolkit_INCLUDE_DIR AND EXISTS "${VendorToolkit_INCLUDE_DIR}/HD/hd.h")
  set(VendorToolkit_HD_HEADER "${VendorToolkit_INCLUDE_DIR}/HD/hd.h")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(VendorToolkit
  REQUIRED_VARS VendorToolkit_INCLUDE_DIR VendorToolkit_HD_HEADER
                VendorToolkit_HD_LIBRARY VendorToolkit_HL_LIBRARY
  REASON_FAILURE_MESSAGE
    "need include/HD/hd.h, include/HL/hl.h and the libraries HD and HL (in lib/ or lib64/) under PALPIX_VENDOR_ROOT='${PALPIX_VENDOR_ROOT}'")

if(VendorToolkit_FOUND AND NOT TARGET VendorToolkit::HD)
  add_library(VendorToolkit::HD UNKNOWN IMPORTED)
  set_target_properties(VendorToolkit::HD PROPERTIES
    IMPORTED_LOCATION "${VendorToolkit_HD_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${VendorToolkit_INCLUDE_DIR}")
  add_library(VendorToolkit::HL UNKNOWN IMPORTED)
  set_target_properties(VendorToolkit::HL PROPERTIES
    IMPORTED_LOCATION "${VendorToolkit_HL_LIBRARY}"
    INTERFACE_LINK_LIBRARIES VendorToolkit::HD)
endif()
mark_as_advanced(VendorToolkit_INCLUDE_DIR VendorToolkit_HD_LIBRARY VendorToolkit_HL_LIBRARY)
