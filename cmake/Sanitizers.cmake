# BRONDEL_SANITIZE=ON builds everything with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer. Undefined behaviour stops the program like a memory error does,
# so any report fails the test that met it (scripts/test.sh --sanitize).
option(BRONDEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BRONDEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# BRONDEL_FUZZ=ON (clang only) builds the libFuzzer targets under fuzz/, everything instrumented
# for coverage and both sanitizers.
option(BRONDEL_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(BRONDEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
