brondel_test(game_pause_result_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PauseTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ResultTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ResultRulesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ShareImageTest.cpp
  LIBS brondel_game PkgConfig::HTTPLIB)
# The panels play the generated sounds and write the packaged play-log database.
foreach(dep brondel_sounds brondel_ldata)
  if(TARGET ${dep})
    add_dependencies(game_pause_result_tests ${dep})
  endif()
endforeach()
