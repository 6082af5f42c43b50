#!/usr/bin/env bash
# Installs what is missing, builds, starts the local game server on loopback and opens the game
# pointed at it. Options after the script name go to the game (see: build/bin/brondel --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${BUILD_DIR:-$root/build}"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" "$dir"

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
"$dir/bin/brondel" "$@"
