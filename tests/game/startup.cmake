brondel_test(game_startup_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataManagerTest.cpp
  LIBS brondel_game PkgConfig::HTTPLIB)
