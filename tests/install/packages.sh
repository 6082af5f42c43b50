#!/usr/bin/env bash
# Builds the two Debian packages from the build tree and checks them as a Debian packager and an
# admin would: lintian without an error or a warning (each override with its reason), the
# AppStream metainfo, the desktop entry, the unit's exposure (at most 2.5), what each package
# holds and depends on, and then, in a throwaway root, install, upgrade, remove and purge with
# apt (apt_root.sh, which also runs systemd-analyze verify where the binary and the manual page
# that the unit names are installed). Where no throwaway root can be made it says so and checks
# the maintainer scripts' text instead.
#   packages.sh BUILD    (KEEP=1 keeps the work folder to look into)
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
[ -z "${KEEP:-}" ] || echo "keeping $work"
fail() { echo "FAIL: $*"; exit 1; }

for tool in lintian appstreamcli desktop-file-validate systemd-analyze dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/setup-deps.sh installs it"
done

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack"; }
game="$(ls "$work"/brondel_*.deb)"
server="$(ls "$work"/brondel-server_*.deb)"

# lintian: nothing at warning level or above; every override says why on the line before it.
lintian --fail-on error,warning "$game" "$server" 2>&1 | grep -v 'running with root privileges' ||
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors or warnings"
mkdir "$work/tree"
for deb in "$game" "$server"; do dpkg-deb -x "$deb" "$work/tree"; done
for overrides in "$work"/tree/usr/share/lintian/overrides/*; do
  awk -v file="$(basename "$overrides")" '
    /^#/ { reason = 1; next }
    /^[^[:space:]]/ { if (!reason) { print file ": override without a reason: " $0; bad = 1 } reason = 0 }
    END { exit bad }' "$overrides" || fail "lintian overrides"
done

tree="$work/tree"
appstreamcli validate --no-net "$tree/usr/share/metainfo/com.tovrin.brondel.metainfo.xml" ||
  fail "appstreamcli validate"
desktop-file-validate "$tree/usr/share/applications/brondel.desktop" || fail "desktop-file-validate"
unit="$tree/usr/lib/systemd/system/brondel-server.service"
security="$(systemd-analyze security --offline=yes "$unit" 2>&1 | tail -1)"
echo "$security"
score="$(sed -n 's/.*exposure level for brondel-server.service: \([0-9.]*\).*/\1/p' <<<"$security")"
awk -v s="$score" 'BEGIN { exit !(s != "" && s <= 2.5) }' || fail "the unit's exposure is above 2.5"
for option in 'LimitNOFILE=65536' 'StateDirectory=brondel-server' 'User=brondel-server' \
  'ExecStart=/usr/bin/brondel-server .*--settings /etc/brondel-server/settings.json --config-dir /etc/brondel-server/config --static /usr/share/brondel-server/static' \
  'EnvironmentFile=-/etc/brondel-server/options'; do
  grep -qx "$option.*" "$unit" || fail "the unit lacks $option"
done

# What each package holds: the game in Debian's place for games, its icon at every size.
contents() { dpkg-deb -c "$1" | awk '{print substr($6, 2)}'; }
check_holds() {
  local deb="$1"
  shift
  local listing
  listing="$(contents "$deb")"
  for path in "$@"; do grep -qx "$path" <<<"$listing" || fail "$(basename "$deb") lacks $path"; done
}
icons=(/usr/share/icons/hicolor/scalable/apps/brondel.svg)
for size in 16 24 32 48 64 128 256 512; do
  png="/usr/share/icons/hicolor/${size}x${size}/apps/brondel.png"
  icons+=("$png")
  read -r w h <<<"$(od -An -tu4 --endian=big -j16 -N8 "$tree$png")"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done
check_holds "$game" /usr/games/brondel /usr/share/games/brondel/settings.json /usr/share/games/brondel/ldata \
  /usr/share/games/brondel/icon.png /usr/share/applications/brondel.desktop \
  /usr/share/metainfo/com.tovrin.brondel.metainfo.xml /usr/share/man/man6/brondel.6.gz \
  /usr/share/doc/brondel/copyright /usr/share/doc/brondel/changelog.Debian.gz "${icons[@]}"
contents "$game" | grep -q '^/usr/share/games/brondel/sounds/' || fail "no sounds in the game's package"
check_holds "$server" /usr/bin/brondel-server /etc/brondel-server/options /etc/brondel-server/settings.json \
  /etc/brondel-server/config/1301.txt /etc/brondel-server/config/1301A.txt \
  /usr/share/brondel-server/static/signboard/brondel_signboard.png /usr/lib/systemd/system/brondel-server.service \
  /usr/share/man/man8/brondel-server.8.gz /usr/share/doc/brondel-server/copyright \
  /usr/share/doc/brondel-server/changelog.Debian.gz
contents "$game" | grep -q 'brondel-server' && fail "the game's package holds server files"
contents "$server" | grep -q '/games/' && fail "the server's package holds game files"
# Every file in /etc is a conffile, and every conffile is in /etc.
diff <(contents "$server" | grep '^/etc/.*[^/]$' | sort) \
  <(dpkg-deb --ctrl-tarfile "$server" | tar -xO ./conffiles | sort) || fail "conffiles differ from /etc"

# Dependencies: what is linked (found by dpkg-shlibdeps) and what is opened by name.
depends="$(dpkg-deb -f "$game" Depends)"
for package in libgl1 libegl1 libgl1-mesa-dri libsdl2-2.0-0 libsdl2-mixer-2.0-0 libbullet libsqlite3-0 libcurl4 \
  libavformat libavcodec libswscale libavutil fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji; do
  grep -q "\b$package" <<<"$depends" || fail "the game does not depend on $package: $depends"
done
grep -q 'brondel-server' <<<"$(dpkg-deb -f "$game" Depends Recommends Suggests)" &&
  fail "the game's package names the server's"
depends="$(dpkg-deb -f "$server" Depends)"
for package in adduser libsqlite3-0 libpq5 libssl3; do
  grep -q "\b$package" <<<"$depends" || fail "the server does not depend on $package: $depends"
done

# Install, upgrade, remove and purge in a throwaway root: an overlay on this system, in a mount
# namespace of its own. That needs root, mount namespaces and overlayfs.
status=77
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  unshare -m bash "$here/apt_root.sh" "$work" "$game" "$server" && status=0 || status=$?
fi
if [ "$status" -eq 77 ]; then
  echo "no throwaway root here (needs root, mount namespaces and overlayfs): checking the scripts' text only;"
  echo "not checked: apt install, upgrade, remove and purge, systemd-analyze verify"
  dpkg-deb -e "$server" "$work/control"
  c="$work/control"
  grep -q 'adduser --system' "$c/postinst" || fail "postinst makes no system user"
  grep -q 'deb-systemd-helper enable' "$c/postinst" || fail "postinst does not enable the unit"
  grep -q 'deb-systemd-invoke "$action"' "$c/postinst" || fail "postinst does not start the unit"
  grep -q 'deb-systemd-invoke stop' "$c/prerm" || fail "prerm does not stop the unit"
  grep -q 'deluser' "$c/postrm" || fail "postrm does not remove the user"
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi
echo "both packages pass lintian, appstream, desktop-file and unit checks"
