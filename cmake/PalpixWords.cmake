# The words and limits that the library shares with its Java host and palpix-plot, from
# their one source, native/words/palpix/Words.h: palpix::words for C++, and for the other
# languages the constants read from it here.
#
# After include(PalpixWords), for each constant kFooBar of the header, FOO_BAR is in
# PALPIX_WORDS, PALPIX_WORD_FOO_BAR holds its value (a number, or a text without quotes)
# and PALPIX_WORD_FOO_BAR_TYPE its Java type (String, int or double).
# palpix_java_words(OUT PACKAGE) writes them as the package-private class Words of PACKAGE.

set(PALPIX_WORDS_HEADER "${CMAKE_CURRENT_LIST_DIR}/../native/words/palpix/Words.h")
cmake_path(NORMAL_PATH PALPIX_WORDS_HEADER)

add_library(palpix_words INTERFACE)
add_library(palpix::words ALIAS palpix_words)
cmake_path(GET PALPIX_WORDS_HEADER PARENT_PATH _words_dir)
cmake_path(GET _words_dir PARENT_PATH _words_dir)
target_include_directories(palpix_words INTERFACE "${_words_dir}")
target_compile_features(palpix_words INTERFACE cxx_std_17)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PALPIX_WORDS_HEADER}")
set(PALPIX_WORDS "")
file(STRINGS "${PALPIX_WORDS_HEADER}" _words_lines REGEX "^constexpr ")
# file(STRINGS) gives each line's ';' as "\;"; a text with '\', '"' or ';' in it is refused,
# so that no language needs its escapes.
foreach(_line IN LISTS _words_lines)
  if(_line MATCHES "^constexpr char k([A-Za-z0-9]+)\\[\\] = \"([^\"\\\\;]*)\"\\\\?;")
    set(_type String)
    set(_key "${CMAKE_MATCH_1}")
    set(_value "${CMAKE_MATCH_2}")
  elseif(_line MATCHES "^constexpr (int|double) k([A-Za-z0-9]+) = (-?[0-9]+(\\.[0-9]+)?)\\\\?;")
    set(_type "${CMAKE_MATCH_1}")
    set(_key "${CMAKE_MATCH_2}")
    set(_value "${CMAKE_MATCH_3}")
  else()
    message(FATAL_ERROR "${PALPIX_WORDS_HEADER}: not a plain text, int or double constant: ${_line}")
  endif()
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" _name "${_key}")
  string(TOUPPER "${_name}" _name)
  if(_name IN_LIST PALPIX_WORDS)
    message(FATAL_ERROR "${PALPIX_WORDS_HEADER}: two constants are ${_name} in the other languages")
  endif()
  list(APPEND PALPIX_WORDS "${_name}")
  set(PALPIX_WORD_${_name} "${_value}")
  set(PALPIX_WORD_${_name}_TYPE "${_type}")
endforeach()
if(NOT PALPIX_WORDS)
  message(FATAL_ERROR "${PALPIX_WORDS_HEADER}: no constants")
endif()

# palpix_java_words(out package): the Java source `out` of the class Words in `package`,
# written again only when its text changes.
function(palpix_java_words out package)
  set(fields "")
  foreach(name IN LISTS PALPIX_WORDS)
    set(value "${PALPIX_WORD_${name}}")
    if(PALPIX_WORD_${name}_TYPE STREQUAL "String")
      set(value "\"${value}\"")
    endif()
    string(APPEND fields "    static final ${PALPIX_WORD_${name}_TYPE} ${name} = ${value};\n")
  endforeach()
  file(CONFIGURE OUTPUT "${out}" CONTENT [[
// Written by the build from native/words/palpix/Words.h: change that file, not this one.
package @package@;

/** The words and limits this package shares with the native library. */
final class Words {
@fields@
    private Words() {}
}
]] @ONLY)
endfunction()
