#!/usr/bin/env bash
# Configures and builds everything: scripts/build.sh [BUILD_DIR] (default: build/).
# The game lands at BUILD_DIR/bin/brondel, the server at BUILD_DIR/bin/brondel-server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$dir" -j "$jobs"
