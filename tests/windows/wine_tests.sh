#!/usr/bin/env bash
# Runs the Windows cross build's tests under Wine: every suite in BUILD_WINDOWS through ctest
# (the toolchain file makes Wine the emulator; the code-page suite also runs with Wine's ANSI code
# page pinned to windows-1252 and windows-1251), then vantrel-tool.exe against LINUX_TOOL.
#
#   tests/windows/wine_tests.sh BUILD_WINDOWS LINUX_TOOL
#
# The Wine prefix is made quietly in a temporary folder and removed afterwards.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_WINDOWS LINUX_TOOL" >&2
  exit 2
fi
build=$1
linux_tool=$2
here=$(cd "$(dirname "$0")" && pwd)
export WINE=${WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$WINE")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-wine.XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all
# No Mono and no Gecko: their installers would ask; console programs need neither, nor a display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

start=$SECONDS
# One server for the prefix and all the runs below, instead of one started and stopped per program.
"$wineserver" -p
if ! "$WINE" wineboot -i >"$WINEPREFIX.log" 2>&1; then
  cat "$WINEPREFIX.log"
  rm -f "$WINEPREFIX.log"
  exit 1
fi
rm -f "$WINEPREFIX.log"
echo "-- Wine prefix: $((SECONDS - start)) s"

# vantrel-tool.exe carries its manifest (resource type 24, id 1), which declares it long-path
# aware. Wine reads long paths without one, so only the file itself shows that it is there.
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
resources=$("$objdump" -p "$build/vantrel-tool.exe" | sed -n '/The .rsrc Resource Directory section/,$p')
if ! grep -q 'Entry: ID: 0x000018' <<<"$resources" \
   || ! grep -aq '<ws2:longPathAware>true</ws2:longPathAware>' "$build/vantrel-tool.exe"; then
  echo "FAIL vantrel-tool.exe embeds no long-path-aware manifest" >&2
  exit 1
fi
echo "-- vantrel-tool.exe: long-path-aware manifest embedded"

start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600 --no-tests=error
echo "-- test suites under Wine: $((SECONDS - start)) s"

start=$SECONDS
bash "$here/compare_tool.sh" "$linux_tool" "$build/vantrel-tool.exe"
echo "-- vantrel-tool comparison: $((SECONDS - start)) s"
