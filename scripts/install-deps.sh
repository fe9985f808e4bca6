#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs to build, run and test.
# Safe to run again: when every package is installed it does nothing, not even
# "apt-get update"; otherwise it updates the package lists and installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-private-dev qtbase5-dev-tools qttools5-dev-tools qttranslations5-l10n libxcb1-dev
  xvfb openbox xdotool
  libcrypto++-dev libcrypto++-utils
  libpugixml-dev
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openssl python3 python3-pycryptodome acl
  clang-format
)

MISSING=()
for package in "${PACKAGES[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  if [ "$status" != "install ok installed" ]; then MISSING+=("$package"); fi
done

if [ "${#MISSING[@]}" -eq 0 ]; then
  echo "All Debian packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing missing Debian packages: ${MISSING[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${MISSING[@]}"
