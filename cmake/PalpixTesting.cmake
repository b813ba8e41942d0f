# Helpers that add palpix tests to CTest, the one entry for every test.
find_package(GTest REQUIRED)

include(PalpixJdks)

set(PALPIX_JUNIT_LAUNCHER "/usr/share/java/junit-platform-console-standalone.jar" CACHE FILEPATH
    "JUnit 5 console launcher (Debian package junit5)")

# Sets `out` to the command line, run on a display as the caller's DISPLAY and
# PRIVATE_DISPLAY flags and WINDOW_MANAGER value (arg_*) ask.
macro(_palpix_with_display out)
  set(${out} ${ARGN})
  if(arg_WINDOW_MANAGER)
    list(PREPEND ${out} "${PALPIX_WITH_DISPLAY}" --wm ${arg_WINDOW_MANAGER})
  elseif(arg_PRIVATE_DISPLAY)
    list(PREPEND ${out} "${PALPIX_WITH_DISPLAY}" --private)
  elseif(arg_DISPLAY)
    list(PREPEND ${out} "${PALPIX_WITH_DISPLAY}")
  endif()
endmacro()

# palpix_add_gtest(name SOURCES src... [LIBRARIES lib...] [DISPLAY] [PRIVATE_DISPLAY]
#                  [WINDOW_MANAGER openbox|i3] [ENVIRONMENT VAR=value...] [LABELS label...])
# One GoogleTest binary as one CTest test. DISPLAY runs it with an X display
# (DISPLAY, or a private Xvfb when there is none); PRIVATE_DISPLAY always on a private one;
# WINDOW_MANAGER on a private one that this window manager manages.
# A binary on an embedded VM (palpix::jvm_test_main) is one test per JDK, name_jdkN, whose
# VM it loads from PALPIX_TEST_JAVA_HOME.
function(palpix_add_gtest name)
  cmake_parse_arguments(arg "DISPLAY;PRIVATE_DISPLAY" "WINDOW_MANAGER"
    "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  # The simulated device with its test controls, wherever the toolkit is linked.
  set_property(TARGET ${name} PROPERTY PALPIX_TEST_TOOLKIT ON)
  target_compile_features(${name} PRIVATE cxx_std_17)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gmock
    palpix::warnings palpix::sanitize)
  if(NOT "GTest::gtest_main" IN_LIST arg_LIBRARIES AND NOT "palpix::jvm_test_main" IN_LIST arg_LIBRARIES)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  _palpix_with_display(command $<TARGET_FILE:${name}>)
  if(NOT "palpix::jvm_test_main" IN_LIST arg_LIBRARIES)
    _palpix_add_test(${name} 600 "${command}" "${arg_LABELS}" "${arg_ENVIRONMENT}")
    return()
  endif()
  foreach(jdk home IN ZIP_LISTS PALPIX_TEST_JDK_NAMES PALPIX_TEST_JDK_HOMES)
    set(labels ${arg_LABELS} ${jdk})
    set(environment ${arg_ENVIRONMENT} PALPIX_TEST_JAVA_HOME=${home})
    _palpix_add_test(${name}_${jdk} 600 "${command}" "${labels}" "${environment}")
  endforeach()
endfunction()

function(_palpix_add_test name timeout command labels environment)
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# palpix_add_junit_test(name TEST_JAR jar-target CLASSPATH path... [DISPLAY] [PRIVATE_DISPLAY]
#                       [WINDOW_MANAGER openbox|i3] [JVM_ARGS arg...] [LABELS label...])
# The JUnit 5 tests in one jar as one CTest test per JDK, name_jdkN. --fail-if-no-tests
# keeps a jar in which the launcher finds nothing from passing silently.
function(palpix_add_junit_test name)
  cmake_parse_arguments(arg "DISPLAY;PRIVATE_DISPLAY" "TEST_JAR;WINDOW_MANAGER"
    "CLASSPATH;JVM_ARGS;LABELS" ${ARGN})
  get_target_property(test_jar ${arg_TEST_JAR} JAR_FILE)
  list(PREPEND arg_CLASSPATH "${test_jar}")
  list(JOIN arg_CLASSPATH ":" classpath)
  foreach(jdk home IN ZIP_LISTS PALPIX_TEST_JDK_NAMES PALPIX_TEST_JDK_HOMES)
    _palpix_with_display(command "${home}/bin/java" ${arg_JVM_ARGS}
        -jar "${PALPIX_JUNIT_LAUNCHER}" --disable-banner --details=tree --fail-if-no-tests
        --class-path "${classpath}" --scan-class-path "${test_jar}")
    set(labels ${arg_LABELS} ${jdk})
    _palpix_add_test(${name}_${jdk} 900 "${command}" "${labels}" "")
  endforeach()
endfunction()
