brondel_test(game_startup_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LIBS brondel_game PkgConfig::HTTPLIB)
