#!/usr/bin/env bash
# Installs what is missing, builds, starts the local game server on loopback and opens the game
# pointed at it. Options after the script name go to the game (see: build/bin/brondel --help),
# except these two, which are the script's:
#   --port N   the server's port (default: $BRONDEL_PORT, else 8765)
#   --demo     a bot plays course 1 off screen in a data folder of its own and leaves screenshots
#              in demo-shots/; the player's own progress is not touched
# RUN_SKIP_BUILD=1 skips the installation and the build (the build folder is used as it is).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${BUILD_DIR:-$root/build}"

demo=0
port="${BRONDEL_PORT:-8765}"
game_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) demo=1 ;;
    --port) [ $# -ge 2 ] || { echo "run.sh: --port needs a port number" >&2; exit 2; }; port="$2"; shift ;;
    --port=*) port="${1#--port=}" ;;
    *) game_args+=("$1") ;;
  esac
  shift
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "run.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

if [ "${RUN_SKIP_BUILD:-0}" != 1 ]; then
  "$root/scripts/setup-deps.sh"
  "$root/scripts/build.sh" "$dir"
fi

if [ "$demo" -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ] &&
  [[ " ${game_args[*]:-} " != *" --headless "* ]]; then
  if [ -t 0 ]; then
    read -r -p "run.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset); play the off-screen demo instead, writing screenshots? [y/N] " answer
    [[ "$answer" == [yY]* ]] || exit 1
    demo=1
  else
    echo "run.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset); 'scripts/run.sh --demo' plays a course off screen and writes screenshots" >&2
    exit 1
  fi
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/brondel-run.XXXXXX")"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The game's settings point at the server on this port: a copy of the shipped settings (with the
# ad behaviour file that lives beside them) with the port put in.
settings="$dir/assets/settings.json"
if [ "$port" != 8765 ]; then
  mkdir -p "$work/settings"
  sed "s|127\.0\.0\.1:8765|127.0.0.1:$port|g" "$dir/assets/settings.json" > "$work/settings/settings.json"
  cp "$dir/assets/ads_simulation.json" "$work/settings/" 2>/dev/null || true
  settings="$work/settings/settings.json"
fi

if [ -x "$dir/bin/brondel-server" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/brondel-server"
  mkdir -p "$data"
  # The server keeps its database between runs; it answers on 127.0.0.1 only. It says on its
  # output that it listens, and that line (from the process started here, still running) is what
  # the script waits for: whatever else may answer on the port is not our server.
  "$dir/bin/brondel-server" --settings "$settings" --db "$data/brondel.sqlite" --bind 127.0.0.1 \
    --port "$port" > "$work/server.out" 2> "$work/server.err" &
  server_pid=$!
  listening=0
  for _ in $(seq 100); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      break
    fi
    if grep -q "listening on http://127.0.0.1:$port/" "$work/server.out" 2>/dev/null; then
      listening=1
      break
    fi
    sleep 0.1
  done
  if [ "$listening" -ne 1 ]; then
    echo "run.sh: the game server did not start on port $port: $(cat "$work/server.err" 2>/dev/null | head -1)" >&2
    echo "run.sh: is another program using the port? Choose another with --port N or BRONDEL_PORT=N" >&2
    exit 1
  fi
  # From here on its output goes where the script's does.
  cat "$work/server.out"
fi

if [ "$demo" -eq 1 ]; then
  shots="$root/demo-shots"
  mkdir -p "$shots"
  echo "run.sh: a bot plays course 1 off screen in a data folder of its own; screenshots go to $shots"
  SDL_VIDEODRIVER=offscreen "$dir/bin/brondel" --virtual-clock --start course:1 --bot --seconds 44 \
    --data-dir "$work/demo-data" --settings "$settings" \
    --screenshot 3:"$shots/title.png" --screenshot 9:"$shots/stage1.png" --screenshot 24:"$shots/stage1-late.png" \
    --screenshot 38:"$shots/result.png" ${game_args[@]+"${game_args[@]}"}
  echo "run.sh: done; see $shots"
  exit 0
fi
if [ "$settings" != "$dir/assets/settings.json" ]; then
  game_args=(--settings "$settings" ${game_args[@]+"${game_args[@]}"})
fi
"$dir/bin/brondel" ${game_args[@]+"${game_args[@]}"}
