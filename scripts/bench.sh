#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/) and runs them on generated
# collections of 1,000 and 10,000 recipes, or also 100,000 with --large.
# Prints the table of figures with their floors and ratios, and keeps it in
# build-bench/bench-table.md. Other arguments go to kitchora-bench (for
# example --benchmark_filter=OPENINDEX).
#
# The collections are generated once into build-bench/bench-data/<N> and
# reused while the generator makes the same content.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(1000 10000)
passthrough=()
for arg in "$@"; do
  case "$arg" in
    --large) sizes+=(100000) ;;
    *) passthrough+=("$arg") ;;
  esac
done

scripts/setup.sh --bench

build=build-bench
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKITCHORA_BUILD_BENCH=ON -DKITCHORA_BUILD_TESTS=OFF
fi
cmake --build "$build" --target kitchora-bench kitchora-datagen kitchora-tool kitchora-startup

cache="$build/bench-data"
mkdir -p "$cache"
data_args=()
for n in "${sizes[@]}"; do
  dir="$cache/$n"
  want=$("$build/kitchora-datagen" --describe "$n")
  if [ ! -f "$dir/datagen.txt" ] || [ "$(cat "$dir/datagen.txt")" != "$want" ]; then
    echo "Generating $n recipes into $dir"
    rm -rf "$dir" "$dir.partial"
    "$build/kitchora-datagen" "$dir.partial" "$n"
    mv "$dir.partial" "$dir"
  fi
  data_args+=("--data=$dir")
done

# The table says which code was measured.
label="commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
if ! git diff --quiet HEAD -- src 2>/dev/null; then
  label+=" with uncommitted changes in src/"
fi

# The start-up is also timed on a real X server: an Xvfb of our own, on the
# first free display from :90, stopped when the run ends.
display_args=()
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      display_args=("--display=:$n")
      break
    fi
  done
else
  echo "Xvfb is not installed: the start-up is timed without a display only"
fi

export QT_QPA_PLATFORM=offscreen
"$build/kitchora-bench" "${data_args[@]}" "${display_args[@]}" --table="$build/bench-table.md" --label="$label" \
  "${passthrough[@]}"
echo "The table is in $build/bench-table.md"
