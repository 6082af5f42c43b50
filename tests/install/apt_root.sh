#!/usr/bin/env bash
# Installs both packages with apt into a throwaway root, an overlay on this system in the mount
# namespace this runs in (unshare -m), and follows them through an admin's life: install (the
# user, the state folder, the unit enabled and started, the game and the server run from where
# they are installed), an upgrade (restart, the admin's options kept), remove (stopped, the
# database and options kept) and purge (nothing of ours left).
#   apt_root.sh WORK GAME.deb SERVER.deb
# systemd does not run in the throwaway root: a stand-in deb-systemd-invoke and systemctl log
# what the maintainer scripts ask of the service manager, with /run/systemd/system present so
# the scripts take their path for a running systemd.
set -euo pipefail
work="$1"
game="$2"
server="$3"
fail() { echo "FAIL: $*"; exit 1; }

root="$work/root"
upper="$work/upper"
mkdir -p "$root" "$upper" "$work/overlay-work"
mount --make-rprivate /
# Exit 77 says that this system cannot make the throwaway root.
mount -t overlay overlay -o "lowerdir=/,upperdir=$upper,workdir=$work/overlay-work" "$root" 2>/dev/null || exit 77
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/run"
mkdir -p "$root$work"
mount --bind "$work" "$root$work"
mkdir -p "$root/run/systemd/system"
invoked="$work/invoked"
# What works on files alone (systemctl --root=/ preset, with which deb-systemd-helper enables)
# goes on to the real systemctl.
for tool in deb-systemd-invoke systemctl; do
  printf '#!/bin/sh\necho "%s $*" >>%s\n' "$tool" "$invoked" >"$root/usr/local/sbin/$tool"
  chmod 755 "$root/usr/local/sbin/$tool"
done
echo 'case "$*" in *--root=*) exec /usr/bin/systemctl "$@" ;; esac' >>"$root/usr/local/sbin/systemctl"
# The manual's index is rebuilt by man-db's trigger after every step: not what is tested here.
rm -f "$root/var/lib/man-db/auto-update"

# apt hands dpkg a PATH of its own: the stand-ins come first in both.
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
in_root=(chroot "$root" env -i PATH="$path" HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
in_root() { "${in_root[@]}" "$@"; }
apt() {
  in_root apt-get -q -y -o Dpkg::Use-Pty=0 -o DPkg::Path="$path" "$@" >>"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get $*"; }
}
asked() {
  grep -qx "deb-systemd-invoke $1 brondel-server.service" "$invoked" ||
    fail "the scripts did not $1 the service (asked: $(tr '\n' ';' <"$invoked"))"
  : >"$invoked"
}
: >"$invoked"

# Install.
apt install --no-install-recommends "$game" "$server"
IFS=: read -r _ _ uid _ _ home shell <<<"$(in_root getent passwd brondel-server)" ||
  fail "no user brondel-server"
[ "$uid" -lt 1000 ] && [ "$home" = /var/lib/brondel-server ] && [ "${shell##*/}" = nologin ] ||
  fail "brondel-server is not a system user: uid $uid, home $home, shell $shell"
[ "$(in_root stat -c %U /var/lib/brondel-server)" = brondel-server ] || fail "the state folder is not the user's"
link="$root/etc/systemd/system/multi-user.target.wants/brondel-server.service"
[ -L "$link" ] && in_root test -e /etc/systemd/system/multi-user.target.wants/brondel-server.service ||
  fail "the service is not enabled"
asked start
in_root systemd-analyze verify /usr/lib/systemd/system/brondel-server.service || fail "systemd-analyze verify"
in_root desktop-file-validate /usr/share/applications/brondel.desktop || fail "desktop-file-validate"

# The game from its menu entry's command, from /, on its installed assets (the play log copied
# at first start proves it read them). Tests talk to no server they did not start: its settings
# point at port 0, where nothing listens.
sed 's#http://127.0.0.1:8765/#http://127.0.0.1:0/#g' "$root/usr/share/games/brondel/settings.json" >"$work/settings.json"
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/brondel.desktop")"
in_root sh -c "cd / && PATH=\$PATH:/usr/games SDL_AUDIODRIVER=dummy $exec_line --headless --seconds 1 \
  --settings $work/settings.json --data-dir $work/player --dump-state $work/dump.json" >"$work/game.log" 2>&1 ||
  { cat "$work/game.log"; fail "the installed game did not run"; }
grep -q '"activeScene": "Title"' "$work/dump.json" || fail "the installed game did not reach the title"
[ -f "$work/player/ldata" ] || fail "the installed game did not find its packaged play log"

# The server as its unit starts it, as its user, with a free port for the operator's options.
start="$(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/system/brondel-server.service")"
start="${start//\$BRONDEL_SERVER_OPTS/--port 0}"
"${in_root[@]}" setpriv --reuid=brondel-server --regid=brondel-server --clear-groups --no-new-privs \
  $start >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q 'listening on' "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'listening on' "$work/server.log" || { cat "$work/server.log"; fail "the installed server did not start"; }
kill "$server_pid"
wait "$server_pid" || true
[ "$(in_root stat -c %U /var/lib/brondel-server/server.db)" = brondel-server ] ||
  fail "the server's database is not in its state folder"

# Upgrade (the same version again): restarted, and the admin's options survive.
echo 'BRONDEL_SERVER_OPTS="--port 9000"' >>"$root/etc/brondel-server/options"
apt install --reinstall "$server"
asked restart
grep -q -- '--port 9000' "$root/etc/brondel-server/options" || fail "the upgrade replaced the admin's options"

# Remove: stopped; the database, the options, the user and the admin's enabling are kept.
apt remove brondel brondel-server
asked stop
for gone in /usr/games/brondel /usr/bin/brondel-server /usr/share/games/brondel /usr/lib/systemd/system/brondel-server.service; do
  [ ! -e "$root$gone" ] || fail "$gone is still there after remove"
done
for kept in /var/lib/brondel-server/server.db /etc/brondel-server/options; do
  [ -e "$root$kept" ] || fail "remove took $kept"
done
in_root getent passwd brondel-server >/dev/null || fail "remove took the user"
# The game has no configuration of its own: removing it leaves nothing to purge.
in_root dpkg-query -W brondel >/dev/null 2>&1 && fail "dpkg still knows the game after remove"

# Purge: nothing of ours stays. The shadow tools' backups (passwd- and the like), the logs of apt
# and dpkg and man's cache of the pages it showed are the system's.
apt purge brondel-server
in_root getent passwd brondel-server >/dev/null && fail "purge left the user"
in_root getent group brondel-server >/dev/null && fail "purge left the group"
left="$(cd "$upper" && { find . -path '*brondel*'; grep -rls brondel etc var/lib 2>/dev/null; } |
  grep -Ev '^\./var/log/|^\./var/cache/man/|^(\./)?etc/(passwd|group|shadow|gshadow)-$|^(\./)?var/lib/dpkg/(status|available)-old$' |
  sort -u || true)"
[ -z "$left" ] || fail "left behind after purge: $left"
echo "apt installs, upgrades, removes and purges both packages cleanly"
