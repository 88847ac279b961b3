#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only
# when something is missing. Safe to run again; does nothing on a ready machine.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest
          libbenchmark-dev libinih-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32:i386 wine64 xvfb x11-utils xdotool imagemagick fonts-ipafont-gothic fonts-wine
          pkg-config libsdl2-dev libx11-dev libxtst-dev libxkbcommon-dev xkb-data x11-xkb-utils qt6-base-dev trayer)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: adding the i386 architecture for 32-bit Wine"
  dpkg --add-architecture i386
  updated=0
else
  updated=1
fi

for p in "${packages[@]}"; do have "$p" || need+=("$p"); done

if [ ${#need[@]} -gt 0 ] || [ "$updated" = 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages: ${need[*]}; run as root (or with sudo)" >&2
    exit 1
  fi
  echo "install-deps: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if [ ${#need[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  fi
fi

# The posix thread model of the i686 cross compiler gives std::thread and friends.
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-gcc; do
  if [ -e "/usr/bin/$tool-posix" ] && command -v update-alternatives >/dev/null; then
    update-alternatives --set "$tool" "/usr/bin/$tool-posix" >/dev/null 2>&1 || true
  fi
done
echo "install-deps: ready"
