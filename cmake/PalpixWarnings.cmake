# Warnings every palpix target builds with.
add_library(palpix_warnings INTERFACE)
add_library(palpix::warnings ALIAS palpix_warnings)
target_compile_options(palpix_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)
