# Installing like desktop software, in two parts that CPack turns into two Debian packages:
#   game   (brondel):        the game in games/, its assets in share/games/brondel, a desktop entry,
#                            the icon theme, the AppStream metainfo and the manual page;
#   server (brondel-server): the server in bin/, the operator's files in <sysconfdir>/brondel-server,
#                            the media in share/brondel-server, the systemd unit and its manual page.
# Each part carries its copyright and changelog.Debian.gz in share/doc/<package>.
include(GNUInstallDirs)

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

# Manual pages and the changelog are installed compressed, without a timestamp (gzip -n), as
# Debian wants them.
find_program(BRONDEL_GZIP gzip REQUIRED)
set(gzipped)
foreach(pair "brondel.6;brondel.6.gz" "brondel-server.8;brondel-server.8.gz" "debian/changelog;changelog.Debian.gz")
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(
    OUTPUT ${packaging_out}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
    COMMAND sh -c "${BRONDEL_GZIP} -9n < \"$0\" > \"$1\"" ${packaging}/${in} ${packaging_out}/${out}
    DEPENDS ${packaging}/${in}
    VERBATIM)
  list(APPEND gzipped ${packaging_out}/${out})
endforeach()
add_custom_target(brondel_packaging_docs ALL DEPENDS ${gzipped})

# The game.
install(TARGETS brondel RUNTIME DESTINATION ${BRONDEL_GAME_BINDIR} COMPONENT game)
install(DIRECTORY ${BRONDEL_ASSET_DIR}/ DESTINATION ${BRONDEL_GAME_DATADIR} COMPONENT game)
install(FILES ${packaging}/brondel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${packaging}/com.tovrin.brondel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
# The icon theme that tools/icongen draws: scalable and every fixed size.
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)
install(FILES ${packaging_out}/brondel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${packaging}/debian/copyright ${packaging_out}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brondel COMPONENT game)
install(FILES ${packaging}/debian/brondel.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME brondel COMPONENT game)

# The server.
if(TARGET brondel-server)
  install(TARGETS brondel-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/server/static/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brondel-server/static
          COMPONENT server)
  install(FILES ${packaging_out}/brondel-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
  install(FILES ${packaging}/README.server ${packaging}/debian/copyright ${packaging_out}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brondel-server COMPONENT server)
  install(FILES ${packaging}/debian/brondel-server.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME brondel-server COMPONENT server)

  # What the operator may change lives in <sysconfdir>/brondel-server: /etc for the /usr prefix
  # (as GNUInstallDirs has it), else <prefix>/etc. The prefix is only known when installing (CPack
  # installs to /usr), so the folder and the unit, which names these paths, are made then.
  file(GLOB server_config_files ${CMAKE_SOURCE_DIR}/server/config/*)
  set(conffiles /etc/brondel-server/options /etc/brondel-server/settings.json)
  foreach(file ${server_config_files})
    get_filename_component(name ${file} NAME)
    list(APPEND conffiles /etc/brondel-server/config/${name})
  endforeach()
  list(JOIN conffiles "\n" conffiles)
  file(WRITE ${packaging_out}/conffiles "${conffiles}\n")
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(prefix STREQUAL \"/usr\")
      set(sysconfdir /etc)
    else()
      set(sysconfdir \"\${prefix}/etc\")
    endif()
    # The options may hold the Redis password: readable by root only, who starts the service.
    file(INSTALL DESTINATION \"\${sysconfdir}/brondel-server\" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE
         FILES \"${packaging}/brondel-server.options\" RENAME options)
    file(INSTALL DESTINATION \"\${sysconfdir}/brondel-server\" TYPE FILE
         FILES \"${BRONDEL_ASSET_DIR}/settings.json\")
    file(INSTALL DESTINATION \"\${sysconfdir}/brondel-server/config\" TYPE FILE
         FILES ${server_config_files})
    file(READ \"${packaging}/brondel-server.service.in\" unit)
    string(REPLACE \"@PREFIX@\" \"\${prefix}\" unit \"\${unit}\")
    string(REPLACE \"@SYSCONFDIR@\" \"\${sysconfdir}\" unit \"\${unit}\")
    set(dir \"\$ENV{DESTDIR}\${prefix}/lib/systemd/system\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(WRITE \"\${dir}/brondel-server.service\" \"\${unit}\")
    message(STATUS \"Installing: \${dir}/brondel-server.service\")
  " COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET brondel-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_PACKAGE_NAME brondel)
set(CPACK_PACKAGE_VENDOR "Brondel")
set(CPACK_PACKAGE_CONTACT "The Brondel developers <dev@brondel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The libraries each binary links, as Debian names them (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME brondel)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_DESCRIPTION "3-D basketball shooting game
Flick the ball through the hoop with the mouse or a finger: swishes, colour
balls and combos raise the points. Timed courses of moving hoops, the
nine-hoop round HOOP-9, training, rank letters and online leaderboards, in
English and Japanese.")
# What the game opens by name at run time, which dpkg-shlibdeps cannot see: the GL and EGL
# dispatch libraries and the Mesa drivers (through SDL), SDL_mixer where the sound device opens,
# libcurl for the first request, FFmpeg when a video plays (by the sonames it was built with),
# and the fonts.
set(ffmpeg_packages "")
foreach(lib libavformat libavcodec libswscale libavutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_${lib}_VERSION}")
  string(APPEND ffmpeg_packages ", ${lib}${major}")
endforeach()
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "libgl1, libegl1, libgl1-mesa-dri, libsdl2-mixer-2.0-0, libcurl4${ffmpeg_packages}, fonts-dejavu-core, fonts-noto-cjk, fonts-noto-color-emoji")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME brondel-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "game server for the Brondel basketball game
The server behind the leaderboards of the game Brondel: it keeps the players,
their scores and the leaderboards in SQLite or PostgreSQL, hands out gift
codes, and serves the game's remote configuration files and promotion media.
It runs as a hardened systemd service under a system user of its own.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${packaging_out}/conffiles ${packaging}/debian/postinst ${packaging}/debian/prerm ${packaging}/debian/postrm)
include(CPack)
