#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Kitchora
# need, and only those that are missing. Safe to run again: when everything is
# there it returns at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkgconf
  qt6-base-dev qt6-translations-l10n
  libjpeg-dev zlib1g-dev libminizip-dev libgumbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk
  poppler-utils desktop-file-utils
  syncthing
  clang-format
)
for arg in "$@"; do
  case "$arg" in
    # Starting the program without a display: a virtual one is used.
    --virtual-display) packages+=(xvfb xauth) ;;
  esac
done
if [[ " $* " == *" --bench "* ]]; then
  # The peers the benchmarks measure against (scripts/bench.sh).
  packages+=(zip unzip xvfb)
fi
if [[ " $* " == *" --fuzz "* ]]; then
  # The fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes.
  packages+=(clang-14 libclang-rt-14-dev llvm-14)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
