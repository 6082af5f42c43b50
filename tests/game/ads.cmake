brondel_test(game_ads_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConsentManagerTest.cpp
  LIBS brondel_game engine_sdk PkgConfig::HTTPLIB)
