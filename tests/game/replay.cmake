# The replay record's format (the game's verifier plays it again: tests/e2e/ReplayVerifyTest.cpp).
brondel_test(game_replay_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReplayRecordTest.cpp ${CMAKE_SOURCE_DIR}/My/Script/DataClass/ReplayRecord.cpp
  LIBS engine_core)
