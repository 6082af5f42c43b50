brondel_test(game_stage_art_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StageArtTest.cpp
  LIBS brondel_game)
