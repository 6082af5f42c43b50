# Installing like desktop software: the game and its assets, a desktop entry and the icon, the
# server with its configuration, media and a systemd unit; CPack turns the same into a .deb.
include(GNUInstallDirs)

install(TARGETS brondel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
# The game looks for its assets in <prefix>/share/brondel beside <prefix>/bin.
install(DIRECTORY ${BRONDEL_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brondel COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/brondel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/share/brondel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
install(FILES ${BRONDEL_ASSET_DIR}/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME brondel.png COMPONENT game)

if(TARGET brondel-server)
  install(TARGETS brondel-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/server/config/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brondel-server/config
          COMPONENT server)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/server/static/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brondel-server/static
          COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/brondel-server.default ${CMAKE_SOURCE_DIR}/packaging/README.server
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brondel-server COMPONENT server)
  # The unit names the installed paths, so it is written for the prefix the install goes to.
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    file(READ \"${CMAKE_SOURCE_DIR}/packaging/brondel-server.service.in\" unit)
    string(REPLACE \"@PREFIX@\" \"\${prefix}\" unit \"\${unit}\")
    set(dir \"\$ENV{DESTDIR}\${prefix}/lib/systemd/system\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(WRITE \"\${dir}/brondel-server.service\" \"\${unit}\")
    message(STATUS \"Installing: \${dir}/brondel-server.service\")
  " COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brondel)
set(CPACK_PACKAGE_VENDOR "Brondel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3-D basketball shooting game, with its leaderboard server")
set(CPACK_PACKAGE_DESCRIPTION "Flick the ball through the hoop: swishes, colour balls and combos raise the points. Timed courses of moving hoops, the nine-hoop mode, training and online leaderboards. Includes brondel-server, the game server behind the leaderboards, with a systemd unit.")
set(CPACK_PACKAGE_CONTACT "Brondel developers <dev@brondel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries it links, as Debian names them (dpkg-shlibdeps), and what it opens at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FFmpeg is opened only when a video plays, so shlibdeps cannot see it: its packages by soname.
set(BRONDEL_FFMPEG_PACKAGES "")
foreach(lib libavformat libavcodec libswscale libavutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_${lib}_VERSION}")
  string(APPEND BRONDEL_FFMPEG_PACKAGES ", ${lib}${major}")
endforeach()
# SDL_mixer and libcurl likewise, opened where the sound device opens and for the first request.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-ipafont-gothic, libgl1-mesa-dri, libsdl2-mixer-2.0-0, libcurl4${BRONDEL_FFMPEG_PACKAGES}")
set(CPACK_STRIP_FILES ON)
include(CPack)
