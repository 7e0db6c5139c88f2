#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
set -euo pipefail
pkgs=(cmake uuid-dev libpam0g-dev pamtester ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev clang-14 libclang-rt-14-dev libxerces-c-dev libxml2-utils libsdbus-c++-dev dbus dbus-daemon python3-dbus python3-biopython libglib2.0-bin systemd libx11-dev libxrender-dev libxfixes-dev xvfb x11-utils openbox xdotool xclip imagemagick openjdk-17-jdk-headless libpixman-1-dev libfreetype-dev libpng-dev xfonts-base fonts-dejavu-core)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
