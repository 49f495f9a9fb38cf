#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz") and runs each for a while on its seed corpus.
# New inputs go to build-fuzz/corpus/<target>/ (the seeds in fuzz/corpus/ stay as they are);
# a failing input is kept in build-fuzz/findings/<target>/ and ends the run with an error.
# Usage: scripts/fuzz.sh [seconds per target, default 1800] [target...]
# VOLTARI_FUZZ_SEED fixes libFuzzer's seed (CI does, so a run can be repeated); unset, each
# run picks its own.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-1800}"
shift || true

bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

summary=()
failed=0
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  findings="build-fuzz/findings/$target"
  log="build-fuzz/findings/$target.log"
  mkdir -p "$corpus" "$findings"
  extra=()
  # The line server logs every session on stderr; the fuzzer's own report stays.
  [ "$target" = fuzz_line_server ] && extra+=(-close_fd_mask=2)
  [ -n "${VOLTARI_FUZZ_SEED:-}" ] && extra+=(-seed="$VOLTARI_FUZZ_SEED")
  echo "== $target: ${seconds}s"
  status=ok
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" \
      "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    status=FAILED
    failed=1
    tail -n 40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  summary+=("$(printf '%-22s %6ss %12s runs %8s exec/s  %s' "$target" "$seconds" "${runs:-?}" "${rate:-?}" "$status")")
done

printf '%s\n' "${summary[@]}"
exit "$failed"
