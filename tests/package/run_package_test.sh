#!/usr/bin/env bash
# Makes the Debian package of a build with cpack into a temporary folder and checks it without
# installing it: its name and control fields (Depends computed from the programs' libraries), its
# files, extracted with dpkg-deb -x, a valid desktop entry that starts the packaged designer by
# its absolute path, the MIME types compiled by shared-mime-info from the extracted tree, and the
# extracted vantrel-tool checking and rendering menus with the helper packaged beside it.
# Usage: run_package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/vantrel-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ -n "$version" ] || fail "the package has no version"
[ "$(basename "$deb")" = "vantrel_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
[ "$(field Package)" = vantrel ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
# Depends lists the packages of the libraries that the programs load, the designer's Qt included.
depends=$(field Depends)
depended=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in vantrel vantrel-tool vantrel-render; do
    [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not in the package"
    if ldd "$root/usr/bin/$program" | grep -q 'not found'; then fail "usr/bin/$program lacks a library"; fi
done
desktop="$root/usr/share/applications/vantrel.desktop"
for file in "$desktop" "$root/usr/share/icons/hicolor/scalable/apps/vantrel.svg" \
            "$root/usr/share/mime/packages/vantrel.xml" "$root/usr/share/doc/vantrel/guide.md"; do
    [ -s "$file" ] || fail "${file#"$root"/} is not in the package"
done
# Nothing outside /usr, and no file of the build machine's paths.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
if grep -rqF "$build" "$root/usr/share"; then fail "a packaged file names the build folder"; fi

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/deps.sh test installs desktop-file-utils)"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
if grep -E '(error|warning):' <<<"$report"; then fail "desktop-file-validate complains"; fi
# The launcher names the installed designer by its absolute path, not by a search of PATH.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "/usr/bin/vantrel %f" ] || fail "the desktop entry runs '$exec_line'"
[ -x "$root${exec_line% %f}" ] || fail "the desktop entry's program is not in the package"

command -v update-mime-database >/dev/null || fail "update-mime-database is missing (scripts/deps.sh test installs shared-mime-info)"
complaints=$(XDG_DATA_DIRS="$root/usr/share" PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$root/usr/share/mime" 2>&1) \
    || fail "update-mime-database: $complaints"
[ -z "$complaints" ] || fail "update-mime-database: $complaints"
globs="$root/usr/share/mime/globs2"
grep -q ':application/x-vantrel-project:\*\.mp$' "$globs" || fail "*.mp is not application/x-vantrel-project"
grep -q ':application/x-vantrel-menu:\*\.pum$' "$globs" || fail "*.pum is not application/x-vantrel-menu"

# The extracted tool, run with a PATH that holds neither the build nor the package, and no display.
tool="$root/usr/bin/vantrel-tool"
data="$source_dir/tests/data/files"
run_tool() { (cd / && env -u DISPLAY -u QT_QPA_PLATFORM PATH=/usr/bin:/bin "$tool" "$@"); }
run_tool check "$data/example.mp" >"$work/check.txt" || fail "the packaged tool cannot check example.mp: $(cat "$work/check.txt")"
run_tool check "$data/example.pum" --json >"$work/check.json" || fail "the packaged tool cannot check example.pum"
python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); assert r["class"] == "TPopupMenu", r' "$work/check.json" \
    || fail "the packaged tool's check --json reads no menu"
head -c 7 "$data/example.pum" >"$work/cut.pum"
status=0
run_tool check "$work/cut.pum" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the packaged tool accepts a cut menu file"
run_tool render "$data/example.pum" -o "$work/menu.png" || fail "the packaged tool cannot render"
[ "$(head -c 8 "$work/menu.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "render wrote no PNG image"
echo "$(basename "$deb") checked; Depends: $depends"
