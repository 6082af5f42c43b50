brondel_test(game_play_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameplayTest.cpp
  LIBS brondel_game)
# The sound checks listen for the generated effects; the log checks need the packaged play log.
foreach(asset brondel_sounds brondel_ldata)
  if(TARGET ${asset})
    add_dependencies(game_play_tests ${asset})
  endif()
endforeach()
