#!/usr/bin/env bash
# Installs a quorvane .deb on this machine with dpkg, checks what a user
# gets, and removes it again with dpkg -r and --purge, so the machine is
# left as it was (also when a check fails). Needs root (without it, says so
# and checks nothing). A machine that already has quorvane installed keeps
# it: the check is skipped then.
#
#   scripts/package-check.sh build/release/quorvane_VERSION_ARCH.deb
set -uo pipefail
deb=$1
version=$(dpkg-deb -f "$deb" Version)
if [ "$(id -u)" != 0 ]; then
  echo "package-check: installing needs root; not checked (run scripts/test.sh as root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' quorvane 2>/dev/null | grep -q 'installed'; then
  echo "package-check: quorvane is installed on this machine already; it is left alone and not checked"
  exit 0
fi
failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "package-check: ok: $what"; else echo "package-check: FAILED: $what"; failures=$((failures + 1)); fi
}
# dpkg waits for no one: while another install holds its lock, try again.
dpkg_when_free() {
  local i out
  for i in $(seq 1 40); do
    if out=$(dpkg "$@" 2>&1); then echo "$out"; return 0; fi
    if ! echo "$out" | grep -q "lock"; then echo "$out"; return 1; fi
    sleep 3
  done
  echo "$out"
  return 1
}
cleanup() { dpkg-query -W quorvane >/dev/null 2>&1 && dpkg_when_free --purge quorvane >/dev/null; }
trap cleanup EXIT

check "dpkg -i installs the package" dpkg_when_free -i "$deb"
check "/usr/bin/quorvane --version prints $version" test "$(env -u DISPLAY /usr/bin/quorvane --version)" = "quorvane $version"
check "man quorvane is there" test -f /usr/share/man/man1/quorvane.1.gz
check "/usr/bin/quorvane --help shows the usage" sh -c '/usr/bin/quorvane --help | grep -q "^usage: quorvane"'
check "the udev rule is in udev's rules" test -f /usr/lib/udev/rules.d/70-quorvane-uinput.rules
check "the modules-load entry is there" test -f /usr/lib/modules-load.d/quorvane-uinput.conf
check "the menu entry is there" test -f /usr/share/applications/quorvane.desktop
check "the icon is in the hicolor theme" test -f /usr/share/icons/hicolor/48x48/apps/quorvane.png
files=$(dpkg-query -L quorvane)
check "dpkg -r removes the package" dpkg_when_free -r quorvane
left=""
for f in $files; do [ -f "$f" ] || [ -L "$f" ] && left="$left $f"; done
check "dpkg -r leaves none of its files${left:+ (left:$left)}" test -z "$left"
check "dpkg --purge forgets the package" dpkg_when_free --purge quorvane
check "dpkg knows no quorvane any more" sh -c '! dpkg-query -W quorvane >/dev/null 2>&1'
echo "package-check: $failures failed"
[ "$failures" -eq 0 ]
