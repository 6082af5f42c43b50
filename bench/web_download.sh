#!/usr/bin/env bash
# What a first visit of the browser build downloads, compressed as a server sends it (the .gz
# copies scripts/build.sh --web writes), file by file and in all, against the aim of 12 MB:
#   bench/web_download.sh [SITE_DIR]      default build/web-site
set -euo pipefail
site="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/web-site}"
aim=12000000
total=0
for f in index.html index.js index.wasm index.data; do
  [ -f "$site/$f.gz" ] || { echo "web_download: $site/$f.gz is missing (scripts/build.sh --web $site)" >&2; exit 1; }
  raw=$(stat -c %s "$site/$f")
  packed=$(stat -c %s "$site/$f.gz")
  total=$((total + packed))
  printf '%-11s %10d bytes, %10d compressed\n' "$f" "$raw" "$packed"
done
awk -v total="$total" -v aim="$aim" 'BEGIN {
  printf "first visit %10d bytes compressed (%.2f MB; aim under %.0f MB): %s\n", total, total / 1e6, aim / 1e6,
    total < aim ? "met" : "missed" }'
