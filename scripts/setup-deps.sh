#!/usr/bin/env bash
# Installs the Debian packages Brondel needs to build, test and run. Safe to run again:
# packages already present are skipped, and apt is only called for what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # a compiler cache: scripts/build.sh compiles through it when it is there
  ccache
  # window, input, GL context, audio, text, images
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libepoxy-dev libglm-dev libgl1-mesa-dri libfontconfig-dev libfreetype-dev
  # the text faces (Noto Sans CJK: Latin and Japanese of one design and weight; DejaVu for the
  # odd symbol and the frame-statistics overlay) and colour emoji for player names
  fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
  # physics
  libbullet-dev
  # storage, network, crypto, JSON
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libssl-dev zlib1g-dev nlohmann-json3-dev libcpp-httplib-dev
  # PostgreSQL storage for the server, and a throwaway cluster in tests
  libpq-dev postgresql
  # Redis: the replay store several servers can share (hiredis), and in tests and the load
  # benchmark a real redis-server
  libhiredis-dev redis-server
  # nginx: the TLS front of a production layout, and the HTTPS host of the TLS and cluster tests
  nginx
  # promotion video
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # generated music
  libvorbis-dev libogg-dev
  # image encode/decode helpers
  libstb-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing: clang with its libFuzzer runtime
  clang libclang-rt-dev
  # screenshots under a virtual X server, listening to generated sound
  xvfb xauth sox
  # Node, to check the consent strings we write against the IAB's own TC-string library
  nodejs
  # checking the Debian packages as Debian does (lintian, appstreamcli, desktop-file-validate,
  # systemd-analyze, man for the unit's manual page) and installing them offline in a throwaway
  # root: what they depend on beyond the build's own packages
  lintian appstream desktop-file-utils systemd man-db adduser libgl1 libegl1
  # the browser build: emscripten compiles the game and the libraries it links (built from
  # Debian's source packages, unpacked by dpkg-source; SQLite's build makes its single-file
  # form with tclsh), and headless Chromium plays it in the web test
  emscripten dpkg-dev tcl chromium
  # the browser build's Japanese face: IPA Gothic (6 MB) in place of Noto's collection (20 MB),
  # which would be most of a first visit's download
  fonts-ipafont-gothic
)

# The browser build's libraries come from Debian's source packages (scripts/web-libraries.sh):
# apt needs deb-src entries beside the deb ones, for the same mirrors and suites.
WEB_SOURCES=(libsdl2 freetype libsdl2-ttf libogg libvorbis libsdl2-mixer bullet sqlite3 openssl zlib)
SRC_LIST=/etc/apt/sources.list.d/brondel-deb-src.sources

have_sources() {
  local s
  for s in "${WEB_SOURCES[@]}"; do
    apt-get source --print-uris -qq "$s" 2>/dev/null | grep -q '\.dsc' || return 1
  done
}

# The deb-src twin of every deb entry the machine has, in deb822 form.
deb_src_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$SRC_LIST" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ && !/Enabled: *no/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { opts = ""; i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
      for (j = i + 2; j <= NF; j++) printf " %s", $j; printf "\n\n" }' "$f"
  done
}

# npm packages for tests, pinned, kept in a cache folder of their own (never in the repository).
# The build finds them at the same place (cmake/NodeTools.cmake).
NPM_DIR="${BRONDEL_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brondel/npm}"
NPM_PACKAGES=("@iabtcf/core@1.5.6")

install_npm_packages() {
  local want have
  for want in "${NPM_PACKAGES[@]}"; do
    local name="${want%@*}" version="${want##*@}"
    have=""
    if [ -f "$NPM_DIR/node_modules/$name/package.json" ]; then
      have="$(node -p "require('$NPM_DIR/node_modules/$name/package.json').version" 2>/dev/null || true)"
    fi
    if [ "$have" != "$version" ]; then
      echo "setup-deps: npm install $want into $NPM_DIR"
      mkdir -p "$NPM_DIR"
      npm install --prefix "$NPM_DIR" --no-save --no-audit --no-fund --ignore-scripts "$want"
    fi
  done
}

missing=()
for p in "${PACKAGES[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    :
  else
    missing+=("$p")
  fi
done

# Node from some other source may bring npm along; Debian's nodejs needs Debian's npm beside it.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

need_sources=0
have_sources || need_sources=1

if [ ${#missing[@]} -eq 0 ] && [ "$need_sources" -eq 0 ]; then
  echo "setup-deps: all ${#PACKAGES[@]} packages present"
  install_npm_packages
  exit 0
fi

echo "setup-deps: installing ${missing[*]:-no packages}$([ "$need_sources" -eq 1 ] && echo ", and the source lists")"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$need_sources" -eq 1 ] && [ ! -s "$SRC_LIST" ]; then
  entries="$(deb_src_entries)"
  [ -n "$entries" ] || { echo "setup-deps: no deb entry to make a deb-src entry from" >&2; exit 1; }
  printf '%s\n' "$entries" | "${SUDO[@]}" tee "$SRC_LIST" >/dev/null
fi
"${SUDO[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! have_sources; then
  # Only the browser build needs them: everything else is installed and goes on.
  echo "setup-deps: warning: apt finds no source package of ${WEB_SOURCES[*]}; scripts/build.sh --web cannot build" >&2
fi
install_npm_packages
echo "setup-deps: done"
