#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kovalin need. Does nothing
# when they are all present; otherwise installs exactly the missing ones.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libpng-dev
  # unit tests, and fuzzing with clang's libFuzzer
  libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev
  # end-to-end tests and the run script without a display
  xvfb openbox xdotool x11-utils imagemagick libnss-myhostname dbus libglib2.0-bin
  python3
)
# The project's JavaScript tests need Node.js with npm; a Node.js that is already installed
# (with its own npm) is used as it is.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
