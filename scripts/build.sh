#!/usr/bin/env bash
# Configures and builds everything:
#   scripts/build.sh [BUILD_DIR]              default build/
#   scripts/build.sh --sanitize [BUILD_DIR]   AddressSanitizer + UndefinedBehaviorSanitizer, default
#                                             build-sanitize/ (what the tests need: no benchmarks)
# The game lands at BUILD_DIR/bin/brondel, the server at BUILD_DIR/bin/brondel-server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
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
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ ! -f "$dir/build.ninja" ]; then
  extra=()
  if command -v ccache >/dev/null 2>&1; then
    extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  if [ "$sanitize" = ON ]; then
    extra+=(-DBRONDEL_SANITIZE=ON -DBRONDEL_WITH_BENCH=OFF)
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
