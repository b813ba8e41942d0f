# The sanitizers of PALPIX_SANITIZE, for every palpix target that links palpix::sanitize:
# the libraries pass it on to what links them, so each test binary gets the runtime too.
add_library(palpix_sanitize INTERFACE)
add_library(palpix::sanitize ALIAS palpix_sanitize)
if(PALPIX_SANITIZE)
  target_compile_options(palpix_sanitize INTERFACE
    -fsanitize=${PALPIX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(palpix_sanitize INTERFACE -fsanitize=${PALPIX_SANITIZE})
endif()
