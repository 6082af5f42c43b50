# The title's dialogs against the real server on loopback.
brondel_test(game_dialog_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsDialogTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MakerDialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PromotionTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/ServerHarness.cpp ${CMAKE_SOURCE_DIR}/tests/server/PgCluster.cpp
  LIBS brondel_game brondel_server_lib PkgConfig::HTTPLIB)
target_compile_definitions(game_dialog_tests PRIVATE
  BRONDEL_SERVER_CONFIG="${CMAKE_SOURCE_DIR}/server/config"
  BRONDEL_SERVER_MEDIA="${CMAKE_BINARY_DIR}/server/static")
add_dependencies(game_dialog_tests brondel_server_media)
