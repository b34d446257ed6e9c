#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the
# whole test suite headless, in build/ (or $KITCHORA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
KITCHORA_WERROR=ON scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${KITCHORA_BUILD_DIR:-build}" --output-on-failure --timeout 300 -j 2
