#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for SECONDS (default 60):
#   scripts/fuzz.sh [SECONDS]
# Each target starts from its seed corpus in fuzz/corpus/<target>/ and keeps what it learns in
# build-fuzz/corpus/<target>/; a crash leaves its input in build-fuzz/artifacts/ and fails the run.
# JOBS targets run at once (default: the number of cores). FUZZ_SEED fixes libFuzzer's seed, so
# that a short run walks the same inputs every time (CI); unset, every run explores anew.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
dir="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
"$root/scripts/setup-deps.sh"
if [ ! -f "$dir/build.ninja" ]; then
  extra=()
  if command -v ccache >/dev/null 2>&1; then
    extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRONDEL_FUZZ=ON \
    "${extra[@]}"
fi
cmake --build "$dir" -j "$jobs" --target fuzz_targets

# shellcheck source=scripts/sanitizer-env.sh
source "$root/scripts/sanitizer-env.sh"
mkdir -p "$dir/artifacts" "$dir/logs"
targets=()
for seeds in "$root"/fuzz/corpus/*/; do
  targets+=("$(basename "$seeds")")
done

run_one() {
  local target="$1"
  mkdir -p "$dir/corpus/$target"
  "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$dir/artifacts/$target-" -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} \
    "$dir/corpus/$target" "$root/fuzz/corpus/$target" >"$dir/logs/$target.log" 2>&1
  echo $? >"$dir/logs/$target.status"
}

running=0
for target in "${targets[@]}"; do
  rm -f "$dir/logs/$target.status"
  (set +e; run_one "$target") &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
failed=()
for target in "${targets[@]}"; do
  [ "$(cat "$dir/logs/$target.status" 2>/dev/null)" = 0 ] || failed+=("$target")
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$target.log" | grep -o '[0-9]*$' || echo '?')"
  printf 'fuzz: %-16s %10s inputs\n' "$target" "$runs"
done
if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "fuzz: $target FAILED (log: $dir/logs/$target.log)" >&2
    tail -n 30 "$dir/logs/$target.log" >&2
  done
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a failure"
