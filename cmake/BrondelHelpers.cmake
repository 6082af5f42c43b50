include(GoogleTest)

# brondel_include_root(TARGET PATHS <dir or file>...)
# Gives the target an include folder of its own in which only the listed parts of the source tree
# (relative to its root) are seen, under their usual names ("engine/ui/Text.h"). What a library
# links brings its own folder along, so a header of a library the target does not link is not
# found: the build refuses the include instead of letting the layers run together.
function(brondel_include_root target)
  cmake_parse_arguments(ARG "" "" "PATHS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path ${ARG_PATHS})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${path})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# brondel_library(NAME DIRS <dir>... [HEADERS <file>...] LIBS <lib>...)
# A static library made of every .cpp in the listed directories (relative to the source root),
# whose users see those directories (and the extra headers) and what its libraries show.
function(brondel_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;HEADERS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  # A file ending "Web.cpp" is the browser build's own; the browser build leaves out the
  # desktop files they stand in for (cmake/WebDependencies.cmake).
  if(EMSCRIPTEN)
    foreach(desktop ${BRONDEL_DESKTOP_ONLY_SOURCES})
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${desktop})
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "Web\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  brondel_include_root(${name} PATHS ${ARG_DIRS} ${ARG_HEADERS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# brondel_test(NAME LABEL <label> SOURCES <file>... LIBS <lib>... [OWN_PCH])
# A GoogleTest binary whose cases are registered with CTest under one area label. OWN_PCH: its
# libraries bring compile flags of their own, so it compiles the precompiled set for itself.
function(brondel_test name)
  cmake_parse_arguments(ARG "OWN_PCH" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_OWN_PCH)
    brondel_test_precompile(${name} OWN)
  else()
    brondel_test_precompile(${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "BRONDEL_ASSET_DIR=${BRONDEL_ASSET_DIR};SDL_AUDIODRIVER=dummy")
endfunction()
