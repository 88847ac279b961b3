#!/usr/bin/env bash
# Runs every test on this machine: the native suite, the Debian package
# (built, checked, installed and removed), the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, every fuzz target over all
# cores (the INI fuzzer for about a minute, the press/release fuzzer for
# about half of one), and the Windows build's suite under Wine with Xvfb.
# Installs what is missing first. Ends with one summary line of all test
# results.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1
. scripts/xvfb.sh

jobs=$(nproc)
logdir="$root/build/test-logs"
mkdir -p "$logdir"
failed_steps=()
passed=0
failed=0

# Counts GoogleTest results in a log: "[  PASSED  ] N tests" and "[  FAILED  ] N tests".
count_gtest() {
  local p f
  p=$(grep -aoE '\[  PASSED  \] [0-9]+ test' "$1" | awk '{s+=$4} END {print s+0}')
  f=$(grep -aoE '\[  FAILED  \] [0-9]+ test' "$1" | awk '{s+=$4} END {print s+0}')
  passed=$((passed + p))
  failed=$((failed + f))
}

step() {
  local name=$1; shift
  echo "=== $name"
  if ! "$@" 2>&1 | tee "$logdir/$name.log"; then
    failed_steps+=("$name")
    return 1
  fi
  return 0
}

# The Linux program's tests need an X display of their own.
with_xvfb() {
  start_xvfb || return 1
  "$@"
  local status=$?
  stop_xvfb
  return $status
}
native() {
  cmake --preset native >/dev/null &&
  cmake --build --preset native -j "$jobs" &&
  with_xvfb ctest --preset native -j "$jobs" --output-on-failure -V
}
asan() {
  cmake --preset asan >/dev/null &&
  cmake --build --preset asan -j "$jobs" &&
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 with_xvfb ctest --preset asan -j "$jobs" --output-on-failure -V
}
# The Debian package: built in build/release and checked by lintian, then
# installed with dpkg, tried and removed again (scripts/package-check.sh
# leaves the machine as it was).
package() {
  local deb
  deb=$(QV_JOBS="$jobs" bash scripts/package.sh) || return 1
  bash scripts/package-check.sh "$deb"
}
# Each fuzz target runs over every core (-fork) for its time: the INI fuzzer
# about a minute, the others about half of one. Each reports the executions
# of all its jobs together. A crash stops the target and fails the step.
fuzz_seconds() {
  if [ -n "${QV_FUZZ_SECONDS:-}" ]; then echo "$QV_FUZZ_SECONDS"; return; fi
  case $1 in
    ini_load) echo 60 ;;
    *) echo 30 ;;
  esac
}
fuzz() {
  cmake --preset fuzz >/dev/null &&
  cmake --build --preset fuzz -j "$jobs" || return 1
  local target status=0 ran=0
  for target in build/fuzz/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    local name corpus seconds logs executions log
    name=$(basename "$target" _fuzz)
    corpus="$root/build/fuzz/corpus-$name"
    logs="$root/build/fuzz/logs-$name"
    seconds=$(fuzz_seconds "$name")
    rm -rf "$corpus" "$logs" && mkdir -p "$corpus" "$logs"
    # Every target starts from seeds of its own: from an empty folder, a
    # process may read as empty an input that two others are writing under
    # the same name just then, and end at its start finding nothing.
    cp fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
    echo "fuzzing ${name}_fuzz for $seconds s on $jobs cores"
    # One fuzzing process per core for the whole time, sharing the corpus
    # folder. The fork mode restarts its workers with jobs of 1, 2, 3 ...
    # seconds, each loading the corpus anew, which in a run this short costs
    # a third of the executions. Each process writes fuzz-<n>.log.
    if ! (cd "$logs" && "$root/$target" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$root/build/fuzz/" "$corpus" >"$logs/parent.out" 2>&1); then
      status=1
      for log in "$logs"/fuzz-*.log; do
        grep -aqE 'ERROR|deadly signal|SUMMARY' "$log" && tail -n 60 "$log"  # the crash report and its input
      done
    fi
    executions=$(cat "$logs"/fuzz-*.log 2>/dev/null | grep -aoE '^Done [0-9]+ runs' | awk '{s+=$2} END {print s+0}')
    echo "fuzz ${name}_fuzz: $executions executions in $seconds s on $jobs cores"
    ran=$((ran + 1))
  done
  if [ "$ran" -eq 0 ]; then echo "fuzz: no fuzz target was built" >&2; return 1; fi
  return $status
}
win32() {
  cmake --preset win32 >/dev/null &&
  cmake --build --preset win32 -j "$jobs" || return 1
  local prefix="$root/build/win32/wineprefix"
  if [ -x scripts/wine-setup-prefix.sh ]; then bash scripts/wine-setup-prefix.sh "$prefix" || return 1; fi
  start_xvfb || return 1
  ctest --preset win32 --output-on-failure -V --timeout 900
  local status=$?
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  stop_xvfb
  return $status
}

step native native; count_gtest "$logdir/native.log"
step package package
step asan asan; count_gtest "$logdir/asan.log"
step fuzz fuzz
step win32 win32; count_gtest "$logdir/win32.log"

echo
if [ ${#failed_steps[@]} -gt 0 ]; then
  echo "Failed steps: ${failed_steps[*]} (logs in build/test-logs)"
  [ "$failed" -eq 0 ] && failed=1
fi
echo "total: $passed passed, $failed failed"
[ ${#failed_steps[@]} -eq 0 ] && [ "$failed" -eq 0 ]
