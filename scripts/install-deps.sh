#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs to build, run and test, and generates
# the locales the tests read the system's messages in.
# Safe to run again: when every package is installed and every locale exists it does
# nothing, not even "apt-get update"; otherwise it updates the package lists, installs
# what is missing and generates the missing locales.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-private-dev qtbase5-dev-tools qttools5-dev-tools libxcb1-dev libxcb-xinput-dev
  xvfb openbox xdotool
  libcrypto++-dev libcrypto++-utils
  libpugixml-dev
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openssl python3 python3-pycryptodome acl
  bindfs fuse3 e2fsprogs
  clang-format
  locales
)

# The system's error texts in German and French come from these locales when the
# process runs in one of them (the translated messages themselves come with the
# locales package); en_US is the program's default language. Under tr_TR the C
# library's 'I' and 'i' are not each other's case: the tests check that the
# program's texts and names are found all the same.
LOCALES=(de_DE.UTF-8 fr_FR.UTF-8 en_US.UTF-8 tr_TR.UTF-8)

MISSING=()
for package in "${PACKAGES[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  if [ "$status" != "install ok installed" ]; then MISSING+=("$package"); fi
done

# "locale -a" writes "de_DE.utf8" for "de_DE.UTF-8": compare without case and '-'.
normalised() { tr 'A-Z' 'a-z' | tr -d '-'; }
locale_exists() {
  local wanted present
  wanted="$(printf '%s\n' "$1" | normalised)"
  present="$(locale -a 2>/dev/null | normalised || true)"
  grep -qxF "$wanted" <<<"$present"
}

MISSING_LOCALES=()
for name in "${LOCALES[@]}"; do
  if ! locale_exists "$name"; then MISSING_LOCALES+=("$name"); fi
done

if [ "${#MISSING[@]}" -eq 0 ] && [ "${#MISSING_LOCALES[@]}" -eq 0 ]; then
  echo "All Debian packages and locales are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ "${#MISSING[@]}" -ne 0 ]; then
  echo "Installing missing Debian packages: ${MISSING[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${MISSING[@]}"
fi

if [ "${#MISSING_LOCALES[@]}" -ne 0 ]; then
  echo "Generating missing locales: ${MISSING_LOCALES[*]}"
  # Listed in /etc/locale.gen, so that locale-gen (run again when the locales
  # package is upgraded) keeps them.
  for name in "${MISSING_LOCALES[@]}"; do
    entry="$name ${name##*.}"
    pattern="$(printf '%s' "$entry" | sed 's/[.]/\\./g')"
    if [ -f /etc/locale.gen ] && grep -qE "^[[:space:]]*${pattern}[[:space:]]*$" /etc/locale.gen; then
      continue
    elif [ -f /etc/locale.gen ] && grep -qE "^#[[:space:]]*${pattern}[[:space:]]*$" /etc/locale.gen; then
      $SUDO sed -i -E "s/^#[[:space:]]*(${pattern})[[:space:]]*$/\\1/" /etc/locale.gen
    else
      printf '%s\n' "$entry" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen
  for name in "${MISSING_LOCALES[@]}"; do
    if ! locale_exists "$name"; then
      echo "The locale $name could not be generated." >&2
      exit 1
    fi
  done
fi
