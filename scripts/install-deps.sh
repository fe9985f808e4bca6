#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools
  libcrypto++-dev libcrypto++-utils
  libpugixml-dev
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openssl python3 python3-pycryptodome
  clang-format
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing Debian packages: ${PACKAGES[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
