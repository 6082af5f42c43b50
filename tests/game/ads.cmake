brondel_test(game_ads_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConsentManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AdsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdsFlowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RewardFaultTest.cpp
  LIBS brondel_game engine_sdk PkgConfig::HTTPLIB)
foreach(dep brondel_sounds brondel_ldata)
  if(TARGET ${dep})
    add_dependencies(game_ads_tests ${dep})
  endif()
endforeach()
