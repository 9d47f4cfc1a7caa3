#!/usr/bin/env bash
# Runs every fuzz harness of a BREV_FUZZ build for FUZZ_SECONDS (default 300),
# FUZZ_JOBS at a time (default 1), each over a scratch copy of its corpus:
# new inputs and reproducers stay in <build>/fuzz-runs/<harness>/, never in
# the committed corpus. Prints one line per harness with its executions and
# exits non-zero when any harness found a fault.
# Usage: tests/fuzz/run-fuzz.sh <fuzz-build-dir> [harness ...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run-fuzz.sh <fuzz-build-dir> [harness ...]}" && pwd)"
shift
seconds="${FUZZ_SECONDS:-300}"
jobs="${FUZZ_JOBS:-1}"
runs="$build/fuzz-runs"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for d in "$here"/corpus/*/; do harnesses+=("$(basename "$d")"); done
fi

run_one() {
  local name="$1" dir="$runs/$1"
  # The harnesses' scratch files go to memory where it can (they are
  # written once per execution).
  local base="${FUZZ_TMP:-/dev/shm}" tmp
  [ -d "$base" ] && [ -w "$base" ] || base="${TMPDIR:-/tmp}"
  tmp="$(mktemp -d "$base/brevfuzz-$name-XXXXXX")"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$here/corpus/$name"/* "$dir/corpus/" 2>/dev/null || true
  TMPDIR="$tmp" ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt" \
    UBSAN_OPTIONS="print_stacktrace=1" \
    "$build/tests/fuzz/brev_fuzz_$name" "$dir/corpus" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" >"$dir/log" 2>&1
  local rc=$?
  local execs
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)"
  local found
  found="$(ls "$dir/artifacts" | tr '\n' ' ')"
  rm -rf "$tmp"
  if [ $rc -eq 0 ] && [ -z "$found" ]; then
    printf '%-18s ok     %10s executions in %ss\n' "$name" "${execs:-?}" "$seconds"
  else
    printf '%-18s FAILED %10s executions (exit %s) %s see %s/log\n' "$name" "${execs:-?}" "$rc" "$found" "$dir"
    return 1
  fi
}
export -f run_one
export here build seconds runs

printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
