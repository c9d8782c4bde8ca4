#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop needs from it: the
# programs (the tool's render command working through its helper beside it), a valid desktop entry that opens projects and menus with the designer, the icon, and
# the two MIME types, which shared-mime-info must accept and map to *.mp and *.pum.
# Usage: run_install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d /tmp/vantrel-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" || { cat "$prefix/install.log"; fail "cmake --install failed"; }

for program in vantrel vantrel-tool vantrel-render; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program was not installed"
done
"$prefix/bin/vantrel-tool" --help >/dev/null || fail "the installed vantrel-tool does not run"

# The tool links no Qt; its render command runs the helper installed beside it, without a display.
if ldd "$prefix/bin/vantrel-tool" | grep -q 'libQt'; then fail "the installed vantrel-tool loads Qt"; fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
(unset DISPLAY QT_QPA_PLATFORM; cd / && "$prefix/bin/vantrel-tool" render "$source_dir/tests/data/files/example.pum" -o "$prefix/menu.png") \
    || fail "the installed vantrel-tool cannot render"
[ "$(head -c 8 "$prefix/menu.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "render wrote no PNG image"
# A tool without its helper names the helper it looked for and fails as for a file it cannot open.
mkdir "$prefix/alone"
cp "$prefix/bin/vantrel-tool" "$prefix/alone/"
status=0
errors=$("$prefix/alone/vantrel-tool" render "$source_dir/tests/data/files/example.pum" -o "$prefix/alone.png" 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "render without its helper exited with $status"
grep -qF "$prefix/alone/vantrel-render" <<<"$errors" || fail "render without its helper does not name it: $errors"
[ ! -e "$prefix/alone.png" ] || fail "render without its helper wrote an image"

desktop="$prefix/share/applications/vantrel.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/vantrel.svg"
mime="$prefix/share/mime/packages/vantrel.xml"
for file in "$desktop" "$icon" "$mime"; do
    [ -s "$file" ] || fail "${file#"$prefix"/} was not installed"
done

# The desktop entry: valid (hints are not errors), starting the designer with the file.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/deps.sh installs desktop-file-utils)"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
if grep -E '(error|warning):' <<<"$report"; then fail "desktop-file-validate complains"; fi
# By its absolute path: a desktop started with another PATH (or a prefix not on it) still finds it.
grep -qxF "Exec=$prefix/bin/vantrel %f" "$desktop" || fail "the desktop entry does not start '$prefix/bin/vantrel %f': $(grep '^Exec=' "$desktop")"
grep -qx 'Icon=vantrel' "$desktop" || fail "the desktop entry names another icon"
types=$(sed -n 's/^MimeType=//p' "$desktop")
for type in application/x-vantrel-project application/x-vantrel-menu; do
    grep -q "$type;" <<<"$types" || fail "the desktop entry does not open $type"
done

# The icon and the MIME package are well-formed XML.
python3 - "$icon" "$mime" <<'PY' || fail "malformed XML"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
ET.parse(sys.argv[2])
PY

# shared-mime-info compiles the package and maps the extensions to the types.
command -v update-mime-database >/dev/null || fail "update-mime-database is missing (scripts/deps.sh installs shared-mime-info)"
# The prefix is named as a data folder, or the tool notes that applications would not look there.
complaints=$(XDG_DATA_DIRS="$prefix/share" PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $complaints"
[ -z "$complaints" ] || fail "update-mime-database: $complaints"
globs="$prefix/share/mime/globs2"
grep -q ':application/x-vantrel-project:\*\.mp$' "$globs" || fail "*.mp is not application/x-vantrel-project"
grep -q ':application/x-vantrel-menu:\*\.pum$' "$globs" || fail "*.pum is not application/x-vantrel-menu"
echo "installed and checked in $prefix"
