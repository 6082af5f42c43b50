# The browser build's libraries: built by scripts/web-libraries.sh from Debian's source packages
# into one prefix (BRONDEL_WEB_LIBS), and the browser's own for what the desktop takes from the
# system (GL, threads, the network). The targets carry the desktop's names, so the engine's and
# the game's CMake files read the same for both builds.
if(NOT BRONDEL_WEB_LIBS OR NOT EXISTS ${BRONDEL_WEB_LIBS}/.complete)
  message(FATAL_ERROR "BRONDEL_WEB_LIBS must name a prefix made by scripts/web-libraries.sh")
endif()
set(web_include ${BRONDEL_WEB_LIBS}/include)
set(web_lib ${BRONDEL_WEB_LIBS}/lib)

# brondel_web_library(TARGET INCLUDES <dirs> LIBS <archives> [DEPS <targets>])
function(brondel_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  endif()
  set(libs "")
  foreach(lib ${ARG_LIBS})
    if(NOT EXISTS ${web_lib}/${lib})
      message(FATAL_ERROR "${web_lib}/${lib} is missing: run scripts/web-libraries.sh again")
    endif()
    list(APPEND libs ${web_lib}/${lib})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${ARG_DEPS}")
endfunction()

brondel_web_library(SDL2::SDL2 INCLUDES ${web_include}/SDL2 LIBS libSDL2.a)
brondel_web_library(brondel_web_freetype INCLUDES ${web_include}/freetype2 LIBS libfreetype.a)
brondel_web_library(SDL2_ttf::SDL2_ttf INCLUDES ${web_include}/SDL2 LIBS libSDL2_ttf.a
  DEPS brondel_web_freetype SDL2::SDL2)
brondel_web_library(brondel_web_vorbis INCLUDES ${web_include} LIBS libvorbisfile.a libvorbis.a libogg.a)
brondel_web_library(SDL2_mixer::SDL2_mixer INCLUDES ${web_include}/SDL2 LIBS libSDL2_mixer.a
  DEPS brondel_web_vorbis SDL2::SDL2)
brondel_web_library(PkgConfig::VORBISFILE DEPS brondel_web_vorbis)
brondel_web_library(bullet_deps INCLUDES ${web_include}/bullet
  LIBS libBulletDynamics.a libBulletCollision.a libLinearMath.a)
brondel_web_library(SQLite::SQLite3 INCLUDES ${web_include} LIBS libsqlite3.a)
brondel_web_library(OpenSSL::Crypto INCLUDES ${web_include} LIBS libcrypto.a)
brondel_web_library(ZLIB::ZLIB INCLUDES ${web_include} LIBS libz.a)
brondel_web_library(PkgConfig::FREETYPE DEPS brondel_web_freetype)
brondel_web_library(glm::glm INCLUDES ${web_include})
brondel_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_include})
brondel_web_library(PkgConfig::STB INCLUDES ${web_include}/stb)
# Taken by the browser itself: WebGL for GL, fetch for HTTP, the page for fonts; no threads.
foreach(browser_own Threads::Threads PkgConfig::EPOXY PkgConfig::FONTCONFIG CURL::libcurl PkgConfig::FFMPEG)
  brondel_web_library(${browser_own})
endforeach()

# Desktop-only sources: what the browser does in their place lives in a file ending "Web.cpp".
set(BRONDEL_DESKTOP_ONLY_SOURCES
  engine/platform/CurlLibrary.cpp engine/platform/HttpClient.cpp
  engine/platform/FfmpegLibraries.cpp engine/platform/FfmpegVideoPlayer.cpp)
