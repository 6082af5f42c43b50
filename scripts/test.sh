#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
#   scripts/test.sh                 all tests
#   scripts/test.sh -L physics      one area (engine, render, physics, audio, platform, game, server, e2e,
#                                   web)
#   scripts/test.sh --sanitize      all tests on the AddressSanitizer + UndefinedBehaviorSanitizer
#                                   build (build-sanitize/); any sanitizer report fails its test
# Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitize=()
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=(--sanitize)
  shift
  dir="${BUILD_DIR:-$root/build-sanitize}"
else
  dir="${BUILD_DIR:-$root/build}"
fi
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" "${sanitize[@]}" "$dir"
# The browser build for the web test, when the build has that test (BRONDEL_WEB_TEST=1).
if grep -q '^BRONDEL_WEB_TEST:BOOL=ON' "$dir/CMakeCache.txt"; then
  BUILD_DIR="$dir" "$root/scripts/build.sh" --web "$dir/web-site"
fi
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Tests run headless: GL through the offscreen driver, sound through the dummy one.
export SDL_AUDIODRIVER=dummy
extra=(--timeout 600)
if [ ${#sanitize[@]} -gt 0 ]; then
  # shellcheck source=scripts/sanitizer-env.sh
  source "$root/scripts/sanitizer-env.sh"
  # A failing test runs once more: the leak checker's own thread-stopping at exit sometimes
  # crashes while Mesa's threads wind down ("Tracer caught signal 11"). A sanitizer report of
  # ours comes back the second time and still fails the run.
  extra=(--timeout 1200 --repeat until-pass:2)
fi
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${extra[@]}" "$@"
