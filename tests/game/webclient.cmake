brondel_test(game_web_client_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebClientTest.cpp
  LIBS brondel_game PkgConfig::HTTPLIB)

# Game and server binaries talking on loopback.
brondel_test(game_server_roundtrip_tests LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerRoundTripTest.cpp
  LIBS nlohmann_json::nlohmann_json SQLite::SQLite3 engine_platform)
target_compile_definitions(game_server_roundtrip_tests PRIVATE
  BRONDEL_BINARY="$<TARGET_FILE:brondel>"
  BRONDEL_SERVER="$<TARGET_FILE:brondel-server>"
  BRONDEL_SETTINGS="${CMAKE_SOURCE_DIR}/assets/settings.json")
add_dependencies(game_server_roundtrip_tests brondel brondel-server)
