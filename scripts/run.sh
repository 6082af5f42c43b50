#!/usr/bin/env bash
# Installs what is missing, builds, starts the local game server on loopback and opens the game
# pointed at it. Options after the script name go to the game (see: build/bin/brondel --help).
#   scripts/run.sh --demo   a bot plays course 1 off screen and leaves screenshots in demo-shots/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${BUILD_DIR:-$root/build}"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" "$dir"

demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
elif [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ] &&
  [[ " $* " != *" --headless "* ]]; then
  if [ -t 0 ]; then
    read -r -p "run.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset); play the off-screen demo instead, writing screenshots? [y/N] " answer
    [[ "$answer" == [yY]* ]] || exit 1
    demo=1
  else
    echo "run.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset); 'scripts/run.sh --demo' plays a course off screen and writes screenshots" >&2
    exit 1
  fi
fi

server_pid=""
if [ -x "$dir/bin/brondel-server" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/brondel-server"
  mkdir -p "$data"
  # The server keeps its database between runs; it answers on 127.0.0.1 only.
  "$dir/bin/brondel-server" --settings "$dir/assets/settings.json" --db "$data/brondel.sqlite" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  # The game asks for its user id at once: give the server a moment to listen.
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null && break
    sleep 0.1
  done
fi
if [ "$demo" -eq 1 ]; then
  shots="$root/demo-shots"
  mkdir -p "$shots"
  echo "run.sh: a bot plays course 1 off screen; screenshots go to $shots"
  SDL_VIDEODRIVER=offscreen "$dir/bin/brondel" --virtual-clock --start course:1 --bot --seconds 44 \
    --screenshot 3:"$shots/title.png" --screenshot 9:"$shots/stage1.png" --screenshot 24:"$shots/stage1-late.png" \
    --screenshot 38:"$shots/result.png" "$@"
  echo "run.sh: done; see $shots"
  exit 0
fi
"$dir/bin/brondel" "$@"
