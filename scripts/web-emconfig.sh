#!/usr/bin/env bash
# Prints an emscripten configuration for the browser build: Debian's own, with its cache of system
# libraries (libc, libc++, ...) in a folder of ours instead of its frozen one:
#   scripts/web-emconfig.sh CACHE_ROOT > CONFIG
set -euo pipefail
cache_root="${1:?usage: web-emconfig.sh CACHE_ROOT}"
debian=""
for c in "${EM_DEBIAN_CONFIG:-}" /usr/share/emscripten/.emscripten /etc/emscripten.conf; do
  if [ -n "$c" ] && [ -f "$c" ]; then
    debian="$c"
    break
  fi
done
[ -n "$debian" ] || { echo "web-emconfig: no emscripten configuration found (is emscripten installed?)" >&2; exit 1; }
mkdir -p "$cache_root/emcache"
grep -v -E '^[[:space:]]*(FROZEN_CACHE|CACHE)[[:space:]]*=' "$debian"
echo "FROZEN_CACHE = False"
echo "CACHE = '$(cd "$cache_root/emcache" && pwd)'"
