#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kitchora from the build folder.
# Arguments are passed on to the program (a ".kch" file to open, for example).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  scripts/setup.sh --virtual-display
else
  scripts/setup.sh
fi
# Only the program and the tool: the test suite is built by scripts/test.sh.
scripts/build.sh kitchora kitchora-tool
build_dir=${KITCHORA_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Kitchora on a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1920x1200x24" "$build_dir/kitchora" "$@"
fi
exec "$build_dir/kitchora" "$@"
