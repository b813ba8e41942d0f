# The JDKs that the Java tests and the embedded-VM tests run on: the one the build found,
# and every other JDK 17 or newer on the machine. Each gets its own CTest entries, named
# after its release (palpix_gateway_test_jdk17, palpix_gateway_test_jdk25, ...).
#
# Sets PALPIX_TEST_JDK_HOMES and PALPIX_TEST_JDK_NAMES (jdk17, jdk25, ...), in step.
include_guard(GLOBAL)

set(PALPIX_JDK_ROOT "/usr/lib/jvm" CACHE PATH "Where to look for JDKs when PALPIX_TEST_JDKS is empty")
set(PALPIX_TEST_JDKS "" CACHE STRING
    "JDK homes to run the Java and embedded-VM tests on besides the build's own; empty: every JDK 17 or newer under PALPIX_JDK_ROOT")

# Sets `out` to the feature release of the JDK at `home` (17 for "17.0.15", 8 for
# "1.8.0_392"), or to "" when `home` holds no JDK with a java and a libjvm.
function(_palpix_jdk_release home out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${home}/release" OR NOT EXISTS "${home}/bin/java"
     OR NOT EXISTS "${home}/lib/server/libjvm.so")
    return()
  endif()
  file(STRINGS "${home}/release" version REGEX "^JAVA_VERSION=")
  if(version MATCHES "^JAVA_VERSION=\"1\\.([0-9]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(version MATCHES "^JAVA_VERSION=\"([0-9]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

file(REAL_PATH "${Java_JAVA_EXECUTABLE}" _palpix_java)
cmake_path(GET _palpix_java PARENT_PATH _palpix_bin)
cmake_path(GET _palpix_bin PARENT_PATH PALPIX_BUILD_JDK)

if(PALPIX_TEST_JDKS)
  set(_palpix_candidates ${PALPIX_TEST_JDKS})
else()
  file(GLOB _palpix_candidates LIST_DIRECTORIES true "${PALPIX_JDK_ROOT}/*")
  list(SORT _palpix_candidates)
endif()
list(PREPEND _palpix_candidates "${PALPIX_BUILD_JDK}")

set(PALPIX_TEST_JDK_HOMES "")
set(PALPIX_TEST_JDK_NAMES "")
set(_palpix_seen "")
set(_palpix_left_out "")
foreach(candidate IN LISTS _palpix_candidates)
  if(NOT IS_DIRECTORY "${candidate}")
    if(PALPIX_TEST_JDKS)
      message(FATAL_ERROR "PALPIX_TEST_JDKS: ${candidate} is not a directory")
    endif()
    continue()
  endif()
  file(REAL_PATH "${candidate}" home)
  if(home IN_LIST _palpix_seen)
    continue() # a link to a JDK already taken
  endif()
  list(APPEND _palpix_seen "${home}")
  _palpix_jdk_release("${home}" release)
  if(release STREQUAL "")
    if(PALPIX_TEST_JDKS)
      message(FATAL_ERROR "PALPIX_TEST_JDKS: ${candidate} holds no JDK (bin/java, lib/server/libjvm.so, release)")
    endif()
    continue() # a directory of sources or documentation
  endif()
  if(release LESS PALPIX_OLDEST_JDK)
    list(APPEND _palpix_left_out "${home} (JDK ${release}, older than ${PALPIX_OLDEST_JDK})")
    continue()
  endif()
  if("jdk${release}" IN_LIST PALPIX_TEST_JDK_NAMES)
    list(APPEND _palpix_left_out "${home} (a second JDK ${release})")
    continue()
  endif()
  list(APPEND PALPIX_TEST_JDK_HOMES "${home}")
  list(APPEND PALPIX_TEST_JDK_NAMES "jdk${release}")
endforeach()

list(LENGTH PALPIX_TEST_JDK_HOMES _palpix_jdk_count)
if(_palpix_jdk_count EQUAL 1)
  if(PALPIX_TEST_JDKS)
    set(_palpix_where "in PALPIX_TEST_JDKS")
  else()
    set(_palpix_where "under ${PALPIX_JDK_ROOT}")
  endif()
  message(STATUS "palpix: the Java and embedded-VM tests run on one JDK, ${PALPIX_TEST_JDK_NAMES} "
                 "(${PALPIX_BUILD_JDK}); no other JDK ${PALPIX_OLDEST_JDK} or newer ${_palpix_where}")
else()
  set(_palpix_list "")
  foreach(name home IN ZIP_LISTS PALPIX_TEST_JDK_NAMES PALPIX_TEST_JDK_HOMES)
    list(APPEND _palpix_list "${name} (${home})")
  endforeach()
  list(JOIN _palpix_list ", " _palpix_list)
  message(STATUS "palpix: the Java and embedded-VM tests run on ${_palpix_jdk_count} JDKs: ${_palpix_list}")
endif()
foreach(left_out IN LISTS _palpix_left_out)
  message(STATUS "palpix: no tests on ${left_out}")
endforeach()
