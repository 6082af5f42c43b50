brondel_test(game_screen_fit_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScreenFitTest.cpp
  LIBS brondel_game)
