#!/usr/bin/env bash
# Configures, builds and tests each named preset (native, aarch64, asan, and
# tsan, which builds and runs only the concurrency suites); for "release",
# only configures and builds the library and the tests with the Release type
# (-O3, -DNDEBUG), whose warnings the other types do not see; for "fuzz",
# builds the libFuzzer targets and runs them within one time budget:
# FUZZ_BUDGET seconds in all (default 180), shared evenly by the targets,
# each getting at least FUZZ_FLOOR seconds (default 10), so that a new target
# does not lengthen the run by a fixed amount of its own.
# Every suite runs even when an earlier one failed; the exit status is
# non-zero when any failed. The ctest summaries are printed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_budget=${FUZZ_BUDGET:-180}
fuzz_floor=${FUZZ_FLOOR:-10}
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu
summary=()
failed=0

run_preset() {
  local preset=$1 log=build/$1-ctest.log
  mkdir -p build
  if ! cmake --preset "$preset" >build/"$preset"-configure.log 2>&1; then
    cat build/"$preset"-configure.log
    summary+=("$preset: configure failed")
    return 1
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: build failed")
    return 1
  fi
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  summary+=("$preset: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)")
  return "$rc"
}

# Configures and builds a preset without running its tests.
build_preset() {
  local preset=$1
  mkdir -p build
  if ! cmake --preset "$preset" >build/"$preset"-configure.log 2>&1; then
    cat build/"$preset"-configure.log
    summary+=("$preset: configure failed")
    return 1
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: build failed")
    return 1
  fi
  summary+=("$preset: built (tests not run)")
}

run_fuzz() {
  if ! cmake --preset fuzz >build/fuzz-configure.log 2>&1; then
    cat build/fuzz-configure.log
    summary+=("fuzz: configure failed")
    return 1
  fi
  if ! cmake --build --preset fuzz -j "$jobs"; then
    summary+=("fuzz: build failed")
    return 1
  fi
  local rc=0 ran=0 target unit seed work seconds targets=()
  for target in build/fuzz/fuzz/*_fuzz; do
    [ -x "$target" ] && targets+=("$target")
  done
  if [ ${#targets[@]} -eq 0 ]; then
    summary+=("fuzz: no targets built")
    return 1
  fi
  seconds=$((fuzz_budget / ${#targets[@]}))
  [ "$seconds" -ge "$fuzz_floor" ] || seconds=$fuzz_floor
  echo "fuzz: ${#targets[@]} targets, budget ${fuzz_budget}s, ${seconds}s each"
  for target in "${targets[@]}"; do
    unit=$(basename "$target" _fuzz)
    seed=$(( $(date +%s%N) % 1000000007 ))
    work=$(mktemp -d)
    echo "fuzz: $unit for ${seconds}s, seed $seed"
    if ! "$target" -max_total_time="$seconds" -seed="$seed" \
        -artifact_prefix="build/fuzz/$unit-" "$work" "fuzz/corpus/$unit" \
        >build/fuzz/"$unit".log 2>&1; then
      tail -n 40 build/fuzz/"$unit".log
      echo "fuzz: $unit FAILED (seed $seed)"
      rc=1
    fi
    rm -rf "$work"
    ran=$((ran + 1))
  done
  summary+=("fuzz: $ran targets run for ${seconds}s each (budget ${fuzz_budget}s), $([ $rc -eq 0 ] && echo clean || echo FAILED)")
  return $rc
}

for suite in "$@"; do
  echo "=== $suite ==="
  if [ "$suite" = fuzz ]; then
    run_fuzz || failed=1
  elif [ "$suite" = release ]; then
    build_preset release || failed=1
  else
    run_preset "$suite" || failed=1
  fi
done

echo
echo "=== summary ==="
printf '%s\n' "${summary[@]}"
exit $failed
