#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks what it holds and depends on.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
deb="$(ls "$work"/*.deb)"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
missing=0
for path in ./usr/bin/brondel ./usr/bin/brondel-server ./usr/share/brondel/settings.json \
  ./usr/share/brondel/ldata ./usr/share/brondel/icon.png ./usr/share/applications/brondel.desktop \
  ./usr/share/icons/hicolor/scalable/apps/brondel.svg ./usr/lib/systemd/system/brondel-server.service \
  ./usr/share/brondel-server/config/1301.txt; do
  grep -qx "$path" <<<"$contents" || { echo "missing from the package: $path"; missing=1; }
done
grep -q '^./usr/share/brondel/sounds/' <<<"$contents" || { echo "no sounds in the package"; missing=1; }
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libsdl2 libsdl2-mixer libbullet libsqlite3 libcurl4 fonts-ipafont-gothic; do
  grep -q "$lib" <<<"$depends" || { echo "the package does not depend on $lib: $depends"; missing=1; }
done
[ "$missing" -eq 0 ]
echo "$(basename "$deb") holds the game, the server and their files"
