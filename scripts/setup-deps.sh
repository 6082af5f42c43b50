#!/usr/bin/env bash
# Installs the Debian packages Brondel needs to build, test and run. Safe to run again:
# packages already present are skipped, and apt is only called for what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # window, input, GL context, audio, text, images
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libepoxy-dev libglm-dev libgl1-mesa-dri libfontconfig-dev
  fonts-ipafont-gothic fonts-dejavu-core
  # physics
  libbullet-dev
  # storage, network, crypto, JSON
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev
  # PostgreSQL storage for the server, and a throwaway cluster in tests
  libpq-dev postgresql
  # Redis: the replay store several servers can share (hiredis), and in tests and the load
  # benchmark a real redis-server
  libhiredis-dev redis-server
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
)

missing=()
for p in "${PACKAGES[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    :
  else
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup-deps: done"
