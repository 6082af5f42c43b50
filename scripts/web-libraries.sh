#!/usr/bin/env bash
# Builds the third-party libraries of the browser build from Debian's own source packages with
# emscripten, once, into a cache folder named after their versions:
#   scripts/web-libraries.sh CACHE_ROOT
# prints the prefix (include/, lib/) on its last line. A prefix is complete only once its
# ".complete" file is there; an interrupted build starts that library set again from scratch.
# The versions come from apt's source lists (scripts/setup-deps.sh adds the deb-src entry), so
# a Debian update of any of them, of emscripten or of this recipe gives a new folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache_root="${1:?usage: web-libraries.sh CACHE_ROOT}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Source package, and what of it the game links.
SOURCES=(libsdl2 freetype libsdl2-ttf libogg libvorbis libsdl2-mixer bullet sqlite3 openssl zlib)

die() {
  echo "web-libraries: $*" >&2
  exit 1
}
command -v emcc >/dev/null || die "emcc is missing (scripts/setup-deps.sh installs emscripten)"
command -v dpkg-source >/dev/null || die "dpkg-source is missing (scripts/setup-deps.sh installs dpkg-dev)"

# The version apt would fetch of a source package: from the .dsc name it prints, offline.
source_version() {
  local dsc
  dsc="$(apt-get source --print-uris -qq "$1" 2>/dev/null | awk '{print $2}' | grep '\.dsc$' | head -n1)"
  [ -n "$dsc" ] || die "no source package $1 in apt's lists (is the deb-src entry there? run scripts/setup-deps.sh)"
  dsc="${dsc%.dsc}"
  echo "${dsc#*_}"
}

# Raised with every change below that changes what a library is built as.
RECIPE=2
emcc_version="$(emcc --version 2>/dev/null | head -n1)"
key_text="$emcc_version"$'\n'"recipe $RECIPE"
for s in "${SOURCES[@]}"; do key_text+=$'\n'"$s=$(source_version "$s")"; done
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"
dir="$cache_root/$key"
prefix="$dir/prefix"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Each library that was built and installed whole leaves a stamp; a build that was cut off goes
# on from the first library without one.
echo "web-libraries: building into $dir" >&2
mkdir -p "$dir/src" "$dir/build" "$dir/stamps" "$prefix/include" "$prefix/lib"
printf '%s\n' "$key_text" >"$dir/versions.txt"
done_before() { [ -f "$dir/stamps/$1" ]; }
stamp() { touch "$dir/stamps/$1"; }

# Debian's emscripten keeps its cache of system libraries frozen; ours lives beside the libraries.
em_config="$cache_root/emscripten.config"
"$root/scripts/web-emconfig.sh" "$cache_root" >"$em_config.tmp" && mv "$em_config.tmp" "$em_config"
export EM_CONFIG="$em_config"
# emcc's JavaScript passes need acorn, which Debian keeps in its own Node folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

fetch() {  # fetch SOURCE -> prints the unpacked folder
  local s="$1" folder
  (cd "$dir/src" && apt-get source -qq --download-only "$s" >/dev/null 2>&1) ||
    die "apt-get source $s failed"
  local dsc
  dsc="$(ls "$dir/src/${s}_"*.dsc | head -n1)"
  folder="$dir/src/$s"
  rm -rf "$folder"
  dpkg-source --no-check -x "$dsc" "$folder" >/dev/null 2>&1 || die "cannot unpack $dsc"
  echo "$folder"
}

flags="-O2"
cmake_lib() {  # cmake_lib NAME SOURCE_DIR [cmake options...]
  local name="$1" src="$2"
  shift 2
  emcmake cmake -S "$src" -B "$dir/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    "$@" >"$dir/build/$name.log" 2>&1 || { tail -n 40 "$dir/build/$name.log" >&2; die "$name: configure failed"; }
  cmake --build "$dir/build/$name" -j "$jobs" >>"$dir/build/$name.log" 2>&1 &&
    cmake --install "$dir/build/$name" >>"$dir/build/$name.log" 2>&1 ||
    { tail -n 40 "$dir/build/$name.log" >&2; die "$name: build failed"; }
}

# A library is made by the function of its name, once: `library NAME` runs build_NAME unless its
# stamp is there.
library() {
  done_before "$1" && return 0
  echo "web-libraries: $1" >&2
  "build_$1"
  stamp "$1"
}

# SDL: video through WebGL, audio through Web Audio, events from the page; no threads.
build_sdl2() {
  cmake_lib sdl2 "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_THREADS=OFF
}

# FreeType's gzip support takes the zlib built here (its own copy would clash with it).
build_freetype() {
  cmake_lib freetype "$(fetch freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  cmake_lib sdl2_ttf "$(fetch libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_INSTALL=ON
}

# Ogg and Vorbis: a handful of C files each, compiled as they are (their CMake files measure type
# sizes by running programs, which a cross build cannot).
compile_into() {  # compile_into ARCHIVE INCLUDE_DIRS... -- SOURCES...
  local archive="$1" includes=() objects=() f name
  name="$(basename "$archive" .a)"
  shift
  while [ "$1" != "--" ]; do includes+=(-I"$1"); shift; done
  shift
  mkdir -p "$dir/build/$name"
  for f in "$@"; do
    emcc $flags "${includes[@]}" -c "$f" -o "$dir/build/$name/$(basename "$f" .c).o" >>"$dir/build/$name.log" 2>&1 ||
      { tail -n 20 "$dir/build/$name.log" >&2; die "cannot compile $f"; }
    objects+=("$dir/build/$name/$(basename "$f" .c).o")
  done
  rm -f "$prefix/lib/$archive"
  emar rcs "$prefix/lib/$archive" "${objects[@]}"
}

build_ogg() {
  local src
  src="$(fetch libogg)"
  mkdir -p "$prefix/include/ogg"
  cp "$src/include/ogg/ogg.h" "$src/include/ogg/os_types.h" "$prefix/include/ogg/"
  cat >"$prefix/include/ogg/config_types.h" <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
  compile_into libogg.a "$prefix/include" -- "$src/src/bitwise.c" "$src/src/framing.c"
}

build_vorbis() {
  local src f sources=()
  src="$(fetch libvorbis)"
  mkdir -p "$prefix/include/vorbis"
  cp "$src/include/vorbis/"*.h "$prefix/include/vorbis/"
  for f in analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy registry \
    res0 sharedbook smallft synthesis window; do
    sources+=("$src/lib/$f.c")
  done
  compile_into libvorbis.a "$prefix/include" "$src/lib" -- "${sources[@]}"
  compile_into libvorbisfile.a "$prefix/include" "$src/lib" -- "$src/lib/vorbisfile.c"
}

# Effects are WAV and music OGG: the mixer needs only those two, OGG through the decoder it
# carries itself (the game reads clip lengths through libvorbisfile above).
build_sdl2_mixer() {
  cmake_lib sdl2_mixer "$(fetch libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_INSTALL=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF
}

# Bullet: the three libraries a rigid-body world needs, in single precision as Debian's.
build_bullet() {
  cmake_lib bullet "$(fetch bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
}

# SQLite: the single file its own build makes from the source tree (with tclsh), compiled as one
# unit for one thread.
build_sqlite3() {
  local src out="$dir/build/sqlite3"
  src="$(fetch sqlite3)"
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$out" && "$src/configure" --disable-tcl --disable-readline >"$out.log" 2>&1 &&
    make -j "$jobs" sqlite3.c >>"$out.log" 2>&1) || { tail -n 40 "$out.log" >&2; die "sqlite3: the single file failed"; }
  emcc $flags -c "$out/sqlite3.c" -o "$out/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    >>"$out.log" 2>&1 || { tail -n 20 "$out.log" >&2; die "sqlite3: compile failed"; }
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$out/sqlite3.o"
  cp "$out/sqlite3.h" "$prefix/include/"
}

# zlib: the replay records the game sends compressed (in memory: the gz* file calls stay out).
build_zlib() {
  local src f sources=()
  src="$(fetch zlib)"
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees \
    uncompr zutil; do
    sources+=("$src/$f.c")
  done
  compile_into libz.a "$src" -- "${sources[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

# OpenSSL: libcrypto alone (digests, AES-GCM, the random generator), plain C.
build_openssl() {
  local src
  src="$(fetch openssl)"
  (cd "$src" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared \
    no-dso no-engine no-async no-sock no-tests no-ui-console no-afalgeng no-module \
    --prefix="$prefix" --libdir=lib $flags >"$dir/build/openssl.log" 2>&1 &&
    make -j "$jobs" build_generated >>"$dir/build/openssl.log" 2>&1 &&
    make -j "$jobs" libcrypto.a >>"$dir/build/openssl.log" 2>&1) ||
    { tail -n 40 "$dir/build/openssl.log" >&2; die "openssl: build failed"; }
  cp "$src/libcrypto.a" "$prefix/lib/"
  rm -rf "$prefix/include/openssl"
  cp -r "$src/include/openssl" "$prefix/include/"
}

for l in zlib sdl2 freetype sdl2_ttf ogg vorbis sdl2_mixer bullet sqlite3 openssl; do library "$l"; done

# Header-only libraries come from the Debian packages the desktop build uses.
for h in glm nlohmann stb; do
  [ -d "/usr/include/$h" ] || die "/usr/include/$h is missing (scripts/setup-deps.sh installs it)"
  ln -sfn "/usr/include/$h" "$prefix/include/$h"
done

touch "$prefix/.complete"
rm -rf "$dir/src" "$dir/build"
echo "$prefix"
