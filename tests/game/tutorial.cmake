# The first stage's tutorial overlay, on the whole game.
brondel_test(game_tutorial_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TutorialTest.cpp
  LIBS brondel_game)
