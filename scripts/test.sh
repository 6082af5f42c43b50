#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
#   scripts/test.sh                 all tests
#   scripts/test.sh -L physics      one area (engine, render, physics, audio, platform, game, server, e2e)
# Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${BUILD_DIR:-$root/build}"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" "$dir"
jobs="$(nproc 2>/dev/null || echo 2)"
# Tests run headless: GL through the offscreen driver, sound through the dummy one.
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
