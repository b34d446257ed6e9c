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
cmake --build "$build" --target kitchora-bench kitchora-datagen kitchora-tool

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

export QT_QPA_PLATFORM=offscreen
"$build/kitchora-bench" "${data_args[@]}" --table="$build/bench-table.md" --label="$label" "${passthrough[@]}"
echo "The table is in $build/bench-table.md"
