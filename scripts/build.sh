#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ (or $KITCHORA_BUILD_DIR).
# With target names as arguments only those are built (and what they need);
# without, everything, the test suite included. KITCHORA_WERROR=ON (or OFF)
# in the environment sets the option of that name on the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KITCHORA_BUILD_DIR:-build}
options=()
if [ -n "${KITCHORA_WERROR:-}" ]; then
  options+=("-DKITCHORA_WERROR=$KITCHORA_WERROR")
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
elif [ ${#options[@]} -gt 0 ]; then
  cmake -S . -B "$build_dir" "${options[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --parallel --target "$@"
else
  cmake --build "$build_dir" --parallel
fi
