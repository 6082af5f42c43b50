#!/usr/bin/env bash
# The screenshot set a change to the renderer is checked against: the title, a bot-played
# course at several moments and its first result, and a HOOP-9 game, in English and Japanese at
# 540x960, at 1080x2340 with a safe area and at 1440x1920. Everything runs on the virtual clock,
# so two builds that draw alike give the same pictures.
#
#   bench/screenshot_set.sh BUILD OUTDIR          makes OUTDIR/*.png (PARALLEL=N runs at once, 4)
#   bench/screenshot_set.sh --compare DIR_A DIR_B  imagediff of every picture in both, and the
#                                                  largest difference of all; exit 1 if any differs
set -uo pipefail

if [ "${1:-}" = "--compare" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --compare DIR_A DIR_B" >&2; exit 2; }
  a=$2 b=$3
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  diff_tool="${IMAGEDIFF:-$here/build/bin/imagediff}"
  worst=0 status=0 count=0
  for pa in "$a"/*.png; do
    name=$(basename "$pa")
    if [ ! -f "$b/$name" ]; then
      echo "$name: missing in $b"
      status=1
      continue
    fi
    line=$("$diff_tool" "$pa" "$b/$name")
    rc=$?
    [ $rc -eq 2 ] && status=1
    [ $rc -eq 1 ] && status=1
    echo "$name: $line"
    d=$(sed -n 's/^largest difference \([0-9]*\).*/\1/p' <<<"$line")
    [ -n "$d" ] && [ "$d" -gt "$worst" ] && worst=$d
    count=$((count + 1))
  done
  echo "compared $count pictures; largest difference of all: $worst"
  exit $status
fi

[ $# -eq 2 ] || { echo "usage: $0 BUILD OUTDIR | --compare DIR_A DIR_B" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# One game run: NAME then the game's options. Each gets a data folder of its own.
run() {
  local name=$1
  shift
  local data
  data=$(mktemp -d)
  "$build/bin/brondel" --virtual-clock --data-dir "$data" --clock-start 2026-05-01T12:00:00 "$@" \
    >"$out/$name.log" 2>&1 || echo "$name: the game failed (see $out/$name.log)" >&2
  rm -rf "$data"
}
export -f run
export build out

jobs=()
for lang in en ja; do
  for size in 540x960 1080x2340 1440x1920; do
    area=""
    [ "$size" = 1080x2340 ] && area="--safe-area 0,100,1080,2150"
    tag="$lang-$size"
    jobs+=("run title-$tag --lang $lang --screen $size $area --seconds 4 --screenshot 3.5:$out/title-$tag.png")
    # Course 1 with the bot: the countdown, early and late play, the first stage's
    # result, the fade to the next stage and its start.
    course="--start course:1 --bot --seconds 41 --screenshot 4:$out/course-start-$tag.png"
    course+=" --screenshot 12:$out/course-play-$tag.png --screenshot 27:$out/course-late-$tag.png"
    course+=" --screenshot 35.8:$out/course-result-$tag.png --screenshot 37:$out/course-fade-$tag.png"
    course+=" --screenshot 40:$out/course-next-$tag.png"
    jobs+=("run course-$tag --lang $lang --screen $size $area $course")
    hoops="--start hoops --bot --seconds 12 --screenshot 6:$out/hoops-early-$tag.png"
    hoops+=" --screenshot 11:$out/hoops-play-$tag.png"
    jobs+=("run hoops-$tag --lang $lang --screen $size $area $hoops")
  done
done
printf '%s\n' "${jobs[@]}" | xargs -d '\n' -P "${PARALLEL:-4}" -I{} bash -c '{}'
echo "$(ls "$out"/*.png 2>/dev/null | wc -l) pictures in $out"
