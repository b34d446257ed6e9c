#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one in turn, at the
# lowest priority, until it has run the given number of seconds or 1,000,000
# inputs. Not part of the test run. Needs `scripts/setup.sh --fuzz` once.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 600 seconds, every target
#
# The growing corpora and any crash files stay in build-fuzz/ (never
# committed); the seeds come from fuzz/seeds/. A finding stops nothing: the
# summary at the end names every target with one, and the exit status is 1.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
shift || true
all=(fuzz_startup fuzz_recipesettings fuzz_index fuzz_indexfiles fuzz_archive fuzz_jpeg fuzz_bmp fuzz_photo fuzz_font fuzz_pricetotal fuzz_webrecipe fuzz_mealmaster fuzz_otherprograms fuzz_recipezip)
targets=("${@:-${all[@]}}")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
build=${KITCHORA_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKITCHORA_BUILD_FUZZ=ON -DKITCHORA_BUILD_TESTS=OFF >/dev/null || exit 1
fi
nice -n 19 cmake --build "$build" --target "${targets[@]}" || exit 1

# Inputs longer than the default where a reader works in pieces.
max_len() {
  case "$1" in
    fuzz_recipesettings|fuzz_index) echo 20000 ;;
    fuzz_archive|fuzz_jpeg|fuzz_bmp|fuzz_photo|fuzz_webrecipe|fuzz_recipezip) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
summary=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  log="$build/$t.log"
  echo "== $t: up to ${seconds}s or 1000000 inputs (log: $log)"
  dict=()
  [ -f "$root/fuzz/${t#fuzz_}.dict" ] && dict=(-dict="$root/fuzz/${t#fuzz_}.dict")
  nice -n 19 "$build/fuzz/$t" "$corpus" "$root/fuzz/seeds/${t#fuzz_}" "${dict[@]}" \
    -max_total_time="$seconds" -runs=1000000 -max_len="$(max_len "$t")" \
    -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -1)
  if [ -z "$runs" ]; then
    failed+=("$t")
    summary+=("$t: did not run, see $log")
  elif [ $status -ne 0 ]; then
    failed+=("$t")
    summary+=("$t: FINDING after ${runs:-?} inputs, see $artifacts")
  else
    summary+=("$t: ${runs:-?} inputs in ${time:-?} s, no finding")
  fi
done

echo "== summary"
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
