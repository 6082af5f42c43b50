# Precompiled headers: the standard library and GLM make up nine tenths of what a game unit
# reads (some 120k of 130k lines), and none of it changes while we work. The game library
# compiles them once for its units; every test binary takes the one set of the test donor
# below, so a binary of one or two files pays nothing for its own. Our own headers stay out:
# a change to one of them must not rebuild the set. BRONDEL_PCH=OFF builds without, which
# also shows a file that forgot one of these includes.
option(BRONDEL_PCH "Precompile the standard library and GLM for the game and the tests" ON)

set(BRONDEL_PCH_COMMON
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <functional> <map> <memory> <optional>
  <string> <string_view> <unordered_map> <utility> <vector> <glm/glm.hpp>)

# A ccache that sees a precompiled header hashes it, but only caches the units once told that
# the set's macros and __TIME__ are not ours to check (ccache's "Could not use precompiled header"
# otherwise, and every such unit compiled again).
if(BRONDEL_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# GCC 12 reads the headers of a precompiled set back without the system-header mark that keeps
# their own warnings quiet: its false positives on std::string's inline copies (-Warray-bounds,
# -Wstringop-overflow, -Wstringop-overread) and -Wdangling-else on GoogleTest's EXPECT macros
# inside an unbraced if then surface in our units, though the same unit with the same headers
# included as text warns of nothing. Units that use a set go without those four; a
# BRONDEL_PCH=OFF build keeps them.
function(brondel_pch_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-dangling-else)
  endif()
endfunction()

# brondel_precompile(TARGET): the common set, compiled for that target.
function(brondel_precompile target)
  if(BRONDEL_PCH)
    target_precompile_headers(${target} PRIVATE ${BRONDEL_PCH_COMMON})
    brondel_pch_warnings(${target})
  endif()
endfunction()

set(BRONDEL_PCH_TESTS ${BRONDEL_PCH_COMMON}
  <atomic> <filesystem> <fstream> <sstream> <thread> <gtest/gtest.h> <gmock/gmock.h>)

# brondel_test_precompile(TARGET [OWN]): the test set, compiled once for all test binaries, or
# with OWN for this one alone (a set compiled with other macros, say hiredis's
# -D_FILE_OFFSET_BITS=64, is refused by the compiler and the unit reads every header again).
function(brondel_test_precompile target)
  if(NOT BRONDEL_PCH)
    return()
  endif()
  brondel_pch_warnings(${target})
  if(ARGN STREQUAL "OWN")
    target_precompile_headers(${target} PRIVATE ${BRONDEL_PCH_TESTS})
    return()
  endif()
  if(NOT TARGET brondel_test_pch)
    add_library(brondel_test_pch OBJECT ${CMAKE_SOURCE_DIR}/tests/common/PrecompiledHeaders.cpp)
    target_link_libraries(brondel_test_pch PRIVATE glm::glm GTest::gtest GTest::gmock)
    target_precompile_headers(brondel_test_pch PRIVATE ${BRONDEL_PCH_TESTS})
    brondel_pch_warnings(brondel_test_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM brondel_test_pch)
endfunction()
