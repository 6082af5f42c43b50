brondel_test(game_menu_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuTest.cpp
  LIBS brondel_game)
# The sound checks listen for the generated effects.
if(TARGET brondel_sounds)
  add_dependencies(game_menu_tests brondel_sounds)
endif()
brondel_test(game_ranking_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RankingTest.cpp
  LIBS brondel_game)
