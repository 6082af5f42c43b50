#!/usr/bin/env bash
# Configures and builds everything:
#   scripts/build.sh [BUILD_DIR]              default build/
#   scripts/build.sh --sanitize [BUILD_DIR]   AddressSanitizer + UndefinedBehaviorSanitizer, default
#                                             build-sanitize/ (what the tests need: no benchmarks)
#   scripts/build.sh --web SITE_DIR           the browser build, as a static site in SITE_DIR
#                                             (see web_build below for its folders)
# The game lands at BUILD_DIR/bin/brondel, the server at BUILD_DIR/bin/brondel-server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The browser build. The desktop build (BUILD_DIR, default build/) makes the generated assets
# (sounds, the packaged play log, the icon) with its own tools; the third-party libraries are
# built once from Debian's source packages into BRONDEL_WEB_LIBS (default build/web-libs), and
# the game into BRONDEL_WEB_BUILD (default build/web-build), whose site is copied to SITE_DIR.
web_build() {
  local site="${1:?usage: scripts/build.sh --web SITE_DIR}"
  local native="${BUILD_DIR:-$root/build}"
  local libs_cache="${BRONDEL_WEB_LIBS:-$native/web-libs}"
  local tree="${BRONDEL_WEB_BUILD:-$native/web-build}"
  command -v emcmake >/dev/null || { echo "build.sh: emscripten is missing (scripts/setup-deps.sh)" >&2; exit 1; }
  if [ ! -f "$native/build.ninja" ]; then
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
  fi
  cmake --build "$native" -j "$jobs" --target brondel_sounds brondel_ldata brondel_icon
  local prefix
  prefix="$(JOBS="$jobs" "$root/scripts/web-libraries.sh" "$libs_cache" | tail -n1)"
  export EM_CONFIG="$libs_cache/emscripten.config"
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  mkdir -p "$site"
  site="$(cd "$site" && pwd)"
  if [ ! -f "$tree/build.ninja" ] || ! grep -q "^BRONDEL_WEB_LIBS:PATH=$prefix\$" "$tree/CMakeCache.txt"; then
    rm -rf "$tree"
    emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBRONDEL_WEB_LIBS:PATH="$prefix" -DBRONDEL_NATIVE_ASSETS:PATH="$native/assets" \
      -DBRONDEL_WEB_SITE:PATH="$tree/site"
  fi
  cmake --build "$tree" -j "$jobs" --target brondel
  # The site alone, in place of whatever SITE_DIR held of an older build.
  local f
  for f in index.html index.js index.wasm index.data; do
    cp "$tree/site/$f" "$site/$f.new" && mv "$site/$f.new" "$site/$f"
  done
  mkdir -p "$site/assets"
  cp "$native/assets/icon.png" "$site/assets/icon.png"
  # Compressed copies for servers that send them as they are (nginx's gzip_static).
  for f in index.html index.js index.wasm index.data; do
    gzip -9 -n -c "$site/$f" >"$site/$f.gz.new" && mv "$site/$f.gz.new" "$site/$f.gz"
  done
  echo "build.sh: the browser build is in $site"
}

if [ "${1:-}" = "--web" ]; then
  shift
  web_build "$@"
  exit 0
fi

sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=ON
  shift
fi
if [ "$sanitize" = ON ]; then
  dir="${1:-$root/build-sanitize}"
else
  dir="${1:-$root/build}"
fi
if [ ! -f "$dir/build.ninja" ]; then
  extra=()
  if command -v ccache >/dev/null 2>&1; then
    extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  if [ "$sanitize" = ON ]; then
    # The browser build is not sanitized: its test belongs to the plain suite.
    extra+=(-DBRONDEL_SANITIZE=ON -DBRONDEL_WITH_BENCH=OFF -DBRONDEL_WEB_TEST=OFF)
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${extra[@]}"
elif [ "$sanitize" = ON ] && ! grep -q '^BRONDEL_SANITIZE:BOOL=ON' "$dir/CMakeCache.txt"; then
  echo "build.sh: $dir is not a sanitized build; give --sanitize a directory of its own" >&2
  exit 2
fi
# The sanitized tools run during the build (sounds, the packaged play log): same rules as tests.
if [ "$sanitize" = ON ]; then
  # shellcheck source=scripts/sanitizer-env.sh
  source "$root/scripts/sanitizer-env.sh"
fi
cmake --build "$dir" -j "$jobs"
