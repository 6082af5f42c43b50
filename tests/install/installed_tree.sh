#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game headless from another
# folder: it must reach the title on its own assets (the packaged play log copied at first start
# proves it read them) and the installed server must find its configuration in PREFIX/etc.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Tests talk to no server they did not start: the installed settings point at port 0 instead of
# the default one, where nothing can ever listen.
sed -i 's#http://127.0.0.1:8765/#http://127.0.0.1:0/#g' "$work/prefix/share/games/brondel/settings.json"
! grep -q 8765 "$work/prefix/share/games/brondel/settings.json" || { echo "settings still name the default port"; exit 1; }
cd /
env -u BRONDEL_ASSET_DIR SDL_AUDIODRIVER=dummy "$work/prefix/games/brondel" --headless --seconds 3 \
  --data-dir "$work/data" --dump-state "$work/dump.json"
grep -q '"activeScene": "Title"' "$work/dump.json" || { echo "the installed game did not reach the title"; exit 1; }
[ -f "$work/data/ldata" ] || { echo "the installed game did not find its packaged play log"; exit 1; }
help="$("$work/prefix/bin/brondel-server" --help)"
grep -q "$work/prefix/etc/brondel-server/config" <<<"$help" ||
  { echo "the installed server does not default to its installed configuration:"; echo "$help"; exit 1; }
grep -q "ExecStart=$work/prefix/bin/brondel-server" "$work/prefix/lib/systemd/system/brondel-server.service" ||
  { echo "the service unit does not name the installed server"; exit 1; }
echo "installed tree starts from / and finds its assets"
