# The title's dialogs against the real server on loopback.
brondel_test(game_dialog_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsDialogTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/ServerHarness.cpp ${CMAKE_SOURCE_DIR}/tests/server/PgCluster.cpp
  LIBS brondel_game brondel_server_lib PkgConfig::HTTPLIB)
