brondel_test(game_records_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RecordsUiTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PlayLogTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RankTextTest.cpp
  LIBS brondel_game SQLite::SQLite3 PkgConfig::HTTPLIB)
# The play-log tests read the packaged database the build makes.
if(TARGET brondel_ldata)
  add_dependencies(game_records_tests brondel_ldata)
endif()
