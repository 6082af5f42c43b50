brondel_test(game_hoops_tests LABEL game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HoopsTest.cpp
  LIBS brondel_game)
# The sound checks listen for the generated effects; the ticket log needs the packaged play log.
foreach(asset brondel_sounds brondel_ldata)
  if(TARGET ${asset})
    add_dependencies(game_hoops_tests ${asset})
  endif()
endforeach()
