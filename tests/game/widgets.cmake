brondel_test(game_widget_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SoundManagerTest.cpp
  LIBS brondel_game)
# The sound tests play the generated clips.
if(TARGET brondel_sounds)
  add_dependencies(game_widget_tests brondel_sounds)
endif()
