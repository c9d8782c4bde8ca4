#!/usr/bin/env bash
# Checks the Windows packages that packaging/windows/make_packages.sh made from BUILD_WINDOWS:
#
#   tests/windows/installer_test.sh BUILD_WINDOWS PACKAGES_DIR [VERSION]
#
# The zip holds exactly the expected files, the programs byte for byte. vantrel.exe has the icon
# resources 1, 2 and 3, which the file types name by index. Then, under Wine in a fresh prefix:
#   1. a silent install (/S) puts the files (the zip's, plus the uninstaller) into the per-user
#      programs folder, the Start menu entry, the .mp and .pum file types with their icons and
#      open command, and the uninstall entry in the user's registry, nothing in the machine's;
#      a silent uninstall then removes all of it but the user's designs kept in the install
#      folder (also one inside a folder the installer made), which stay with their folders;
#   2. installed again over those designs, with .pum belonging to another program before and .mp
#      taken by another program after the install: the uninstall gives .pum back and leaves .mp.
# Wine runs with a temporary HOME and XDG folders and without its menu builder, so that nothing
# reaches the desktop entries or MIME types of the machine; the end checks that it did not.
set -Eeuo pipefail
trap 'echo "FAIL installer: line $LINENO: $BASH_COMMAND failed" >&2' ERR
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_WINDOWS PACKAGES_DIR [VERSION]" >&2
  exit 2
fi
build=$1
packages=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=${3:-$(sed -n 's/^project(Vantrel VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")}
setup=$packages/vantrel-$version-setup.exe
archive=$packages/vantrel-$version-windows-x64.zip

fail() {
  echo "FAIL installer: $*" >&2
  exit 1
}
for f in "$setup" "$archive" "$build/vantrel.exe" "$build/vantrel-tool.exe"; do
  [ -f "$f" ] || fail "$f is missing"
done

export WINE=${WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$WINE")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
# Generous limits for a loaded machine; none of the steps takes more than a few seconds here.
limit=300

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-installer.XXXXXX")
real_home=$HOME
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then
    timeout 60 "$wineserver" -k 2>/dev/null || true
    timeout 60 "$wineserver" -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- The zip -------------------------------------------------------------------------------------
start=$SECONDS
expected=$work/expected.txt
{
  printf '%s\n' Vantrel/vantrel.exe Vantrel/vantrel-tool.exe Vantrel/LICENSE.txt \
    Vantrel/THIRD-PARTY-NOTICES.txt Vantrel/guide/guide.md
  for image in "$root"/docs/images/*.png; do echo "Vantrel/guide/images/$(basename "$image")"; done
} | LC_ALL=C sort >"$expected"
unzip -tqq "$archive" >/dev/null || fail "$archive is damaged"
unzip -Z1 "$archive" | LC_ALL=C sort >"$work/zip.txt"
diff -u "$expected" "$work/zip.txt" >&2 || fail "the zip does not hold exactly the expected files (- expected, + found)"
unzip -q "$archive" -d "$work/zip"
cmp -s "$build/vantrel.exe" "$work/zip/Vantrel/vantrel.exe" || fail "the zip's vantrel.exe is not the build's"
cmp -s "$build/vantrel-tool.exe" "$work/zip/Vantrel/vantrel-tool.exe" || fail "the zip's vantrel-tool.exe is not the build's"
cmp -s <(sed 's/$/\r/' "$root/LICENSE") "$work/zip/Vantrel/LICENSE.txt" || fail "the zip's LICENSE.txt is not LICENSE"
cmp -s <(sed 's/$/\r/' "$root/packaging/windows/THIRD-PARTY-NOTICES.txt") "$work/zip/Vantrel/THIRD-PARTY-NOTICES.txt" \
  || fail "the zip's THIRD-PARTY-NOTICES.txt is not packaging/windows/THIRD-PARTY-NOTICES.txt"
cmp -s "$root/docs/guide.md" "$work/zip/Vantrel/guide/guide.md" || fail "the zip's guide is not docs/guide.md"
echo "-- zip: $(wc -l <"$expected") files as expected ($((SECONDS - start)) s)"

# The notices tell how to relink vantrel.exe with a modified Qt through files of the source; they
# must still be there under those names.
grep -oE '(scripts|cmake)/[A-Za-z0-9_./-]+\.(sh|cmake)' "$root/packaging/windows/THIRD-PARTY-NOTICES.txt" | sort -u >"$work/named.txt"
[ -s "$work/named.txt" ] || fail "THIRD-PARTY-NOTICES.txt names no script that builds Qt"
while read -r named; do
  [ -f "$root/$named" ] || fail "THIRD-PARTY-NOTICES.txt names $named, which the source no longer has"
done <"$work/named.txt"

# --- What the registry entries rely on --------------------------------------------------------
# DefaultIcon and the uninstall entry name an icon of vantrel.exe by its place among the icon
# groups (resource type 14) in the order of the resource directory, as Windows counts them: named
# groups first, then by ID. The groups at places 0, 1 and 2 must hold the images of vantrel.ico,
# vantrel-project.ico and vantrel-menu.ico, whatever their names or IDs.
python3 - "$build/vantrel.exe" "$root"/share/windows/{vantrel,vantrel-project,vantrel-menu}.ico <<'EOF' \
  || fail "vantrel.exe's icons are not in the places the file types name"
import struct, sys
exe = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', exe, 0x3C)[0]
sections, optional_size = struct.unpack_from('<H12xH', exe, pe + 6)
optional = pe + 24
directories = optional + (112 if struct.unpack_from('<H', exe, optional)[0] == 0x20B else 96)
rsrc_rva = struct.unpack_from('<I', exe, directories + 2 * 8)[0]
def offset(rva):
    for i in range(sections):
        size, address, raw_size, raw = struct.unpack_from('<IIII', exe, optional + optional_size + 40 * i + 8)
        if address <= rva < address + max(size, raw_size):
            return rva - address + raw
    sys.exit(f'RVA {rva:#x} outside the sections')
rsrc = offset(rsrc_rva)
def entries(directory):
    named, ids = struct.unpack_from('<HH', exe, rsrc + directory + 12)
    return [struct.unpack_from('<II', exe, rsrc + directory + 16 + 8 * i) for i in range(named + ids)]
def first_data(target):
    while target & 0x80000000:  # a subdirectory: take its first entry (the first language)
        target = entries(target & 0x7FFFFFFF)[0][1]
    rva, size = struct.unpack_from('<II', exe, rsrc + target)
    return exe[offset(rva):offset(rva) + size]
types = {name: target for name, target in entries(0) if not name & 0x80000000}
if 3 not in types or 14 not in types:
    sys.exit('vantrel.exe has no icons')
images = {name: first_data(target) for name, target in entries(types[3] & 0x7FFFFFFF)}
groups = [first_data(target) for _, target in entries(types[14] & 0x7FFFFFFF)]
def group_images(group):
    count = struct.unpack_from('<H', group, 4)[0]
    return sorted(images.get(struct.unpack_from('<H', group, 6 + 14 * i + 12)[0], b'') for i in range(count))
def ico_images(path):
    ico = open(path, 'rb').read()
    count = struct.unpack_from('<H', ico, 4)[0]
    return sorted(ico[o:o + n] for n, o in (struct.unpack_from('<II', ico, 6 + 16 * i + 8) for i in range(count)))
for place, path in enumerate(sys.argv[2:]):
    if place >= len(groups) or group_images(groups[place]) != ico_images(path):
        sys.exit(f'icon {place} of vantrel.exe is not {path.rsplit("/", 1)[-1]}')
EOF
grep -aq 'requestedExecutionLevel level="asInvoker"' "$setup" \
  || fail "the installer's manifest does not ask for the user's own rights (asInvoker)"
echo "-- vantrel.exe icons 0, 1, 2: application, project, menu; the installer runs as invoker"

# --- Wine ------------------------------------------------------------------------------------------
marks() {
  # Wine's traces in the desktop's folders of a home: menu entries, MIME types, icons.
  local dir
  for dir in "$1/.local/share/applications" "$1/.local/share/mime" "$1/.local/share/desktop-directories" \
             "$1/.local/share/icons" "$1/.config/menus"; do
    [ -d "$dir" ] && find "$dir" -iname '*wine*' -o -iname '*vantrel*'
  done
  return 0
}
marks "$real_home" | LC_ALL=C sort >"$work/marks-before.txt"

export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME"
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# No Mono or Gecko installers, and no menu builder: it would write desktop entries and MIME types.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The silent runs open no window.
unset DISPLAY WAYLAND_DISPLAY

wine() { timeout "$limit" "$WINE" "$@"; }
# Waits until every program of the prefix has ended (the uninstaller runs on from a copy of
# itself) and the server has written the registry files.
settle() { timeout "$limit" "$wineserver" -w || fail "the Wine programs did not end within $limit s"; }

start=$SECONDS
if ! wine wineboot -i >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  fail "could not make a Wine prefix"
fi
# The user's folders, as Windows programs see them.
folders=$(wine cmd.exe /c 'echo %LOCALAPPDATA%&echo %APPDATA%' | tr -d '\r')
local_win=$(sed -n 1p <<<"$folders")
roaming_win=$(sed -n 2p <<<"$folders")
unix_path() { local p=${1#[Cc]:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }
[ -d "$(unix_path "$local_win")" ] || fail "no local application data folder ('$local_win')"
install_win="$local_win\\Programs\\Vantrel"
install=$(unix_path "$install_win")
link=$(unix_path "$roaming_win")/Microsoft/Windows/Start\ Menu/Programs/Vantrel.lnk
echo "-- Wine prefix: $((SECONDS - start)) s"

# The user's registry as "key TAB name TAB value" lines (keys in lower case, @ for the default
# value, dwords in decimal), read from the file that the server writes when it ends.
registry() {
  python3 - "$WINEPREFIX/user.reg" <<'EOF'
import re, sys
sys.stdout.reconfigure(errors='replace')
def unescape(s):
    return re.sub(r'\\(x[0-9a-fA-F]{1,4}|.)',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == 'x' and len(m.group(1)) > 1
                  else {'n': '\n', 'r': '\r', 't': '\t', '0': '\0'}.get(m.group(1), m.group(1)), s)
key = None
for line in open(sys.argv[1], encoding='utf-8', errors='replace'):
    line = line.rstrip('\n')
    m = re.match(r'^\[(.*)\] \d+', line)
    if m:
        key = unescape(m.group(1)).lower()
        print(f'{key}\t\t')  # the key itself, values or not
        continue
    if key is None:
        continue
    m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
    if not m:
        continue
    name = '@' if m.group(1) == '@' else unescape(m.group(2))
    data = m.group(3)
    if m2 := re.match(r'^(?:str\(\d\):)?"((?:[^"\\]|\\.)*)"$', data):
        value = unescape(m2.group(1))
    elif m2 := re.match(r'^dword:([0-9a-fA-F]{8})$', data):
        value = str(int(m2.group(1), 16))
    else:
        value = data
    print(f'{key}\t{name}\t{value}')
EOF
}
reg_dump=$work/registry.txt
# Through the environment: awk -v would read the backslashes of the keys as escapes.
key_exists() { K=${1,,} awk -F'\t' '$1 == ENVIRON["K"] { found = 1 } END { exit !found }' "$reg_dump"; }
value_exists() {
  K=${1,,} N=$2 awk -F'\t' '$1 == ENVIRON["K"] && $2 == ENVIRON["N"] { found = 1 } END { exit !found }' "$reg_dump"
}
value_of() { K=${1,,} N=$2 awk -F'\t' '$1 == ENVIRON["K"] && $2 == ENVIRON["N"] { print $3 }' "$reg_dump"; }
expect_value() {
  local actual
  actual=$(value_of "$1" "$2")
  [ "$actual" = "$3" ] || fail "HKCU\\$1 [$2] is '$actual', not '$3'"
}
expect_no_key() { ! key_exists "$1" || fail "HKCU\\$1 is still there"; }

classes='software\classes'
uninstall_key='software\microsoft\windows\currentversion\uninstall\vantrel'

check_installed() {
  local f
  (cd "$install" && find . -type f | sed 's|^\./|Vantrel/|' | LC_ALL=C sort) >"$work/installed.txt"
  diff -u <(cat "$expected" <(echo Vantrel/Uninstall.exe) | LC_ALL=C sort) <(grep -v -F -x -f "$work/user-files.txt" "$work/installed.txt") >&2 \
    || fail "the install folder does not hold exactly the expected files (- expected, + found)"
  while read -r f; do
    cmp -s "$work/zip/$f" "$install/${f#Vantrel/}" || fail "the installed ${f#Vantrel/} is not the zip's"
  done <"$expected"
  [ -f "$link" ] || fail "no Start menu entry $link"
  # The link's target, in the ANSI path of its link information.
  grep -aqF "$install_win\\vantrel.exe" "$link" || fail "the Start menu entry does not point to $install_win\\vantrel.exe"

  registry >"$reg_dump" || fail "could not read the registry of the prefix"
  local exe="\"$install_win\\vantrel.exe\""
  expect_value "$classes\\.mp" @ Vantrel.Project
  expect_value "$classes\\.pum" @ Vantrel.Menu
  value_exists "$classes\\.mp\\OpenWithProgids" Vantrel.Project || fail ".mp does not list Vantrel.Project to open with"
  value_exists "$classes\\.pum\\OpenWithProgids" Vantrel.Menu || fail ".pum does not list Vantrel.Menu to open with"
  expect_value "$classes\\Vantrel.Project" @ "Vantrel project"
  expect_value "$classes\\Vantrel.Menu" @ "Vantrel popup menu"
  expect_value "$classes\\Vantrel.Project\\DefaultIcon" @ "$exe,1"
  expect_value "$classes\\Vantrel.Menu\\DefaultIcon" @ "$exe,2"
  expect_value "$classes\\Vantrel.Project\\shell\\open\\command" @ "$exe \"%1\""
  expect_value "$classes\\Vantrel.Menu\\shell\\open\\command" @ "$exe \"%1\""
  expect_value "$uninstall_key" DisplayName "Vantrel $version"
  expect_value "$uninstall_key" DisplayVersion "$version"
  expect_value "$uninstall_key" Publisher "Vantrel developers"
  expect_value "$uninstall_key" DisplayIcon "$exe,0"
  expect_value "$uninstall_key" InstallLocation "$install_win"
  expect_value "$uninstall_key" UninstallString "\"$install_win\\Uninstall.exe\""
  expect_value "$uninstall_key" QuietUninstallString "\"$install_win\\Uninstall.exe\" /S"
  expect_value "$uninstall_key" NoModify 1
  expect_value "$uninstall_key" NoRepair 1
  local size
  size=$(value_of "$uninstall_key" EstimatedSize)
  # In KiB: at least the programs themselves.
  if ! [[ $size =~ ^[0-9]+$ ]] || [ "$size" -lt $(( ($(stat -c %s "$build/vantrel.exe") + 1023) / 1024 )) ]; then
    fail "EstimatedSize is '$size', less than vantrel.exe"
  fi
  # Per user: nothing in the machine's registry or its programs folders.
  ! grep -qi vantrel "$WINEPREFIX/system.reg" || fail "the install wrote into the machine's registry"
  ! find "$WINEPREFIX/drive_c" -maxdepth 2 -iname 'Program Files*' -exec find {} -maxdepth 1 -iname vantrel \; | grep -q . \
    || fail "the install wrote into a machine-wide programs folder"
}

check_uninstalled() {
  local f
  [ ! -e "$link" ] || fail "the Start menu entry is still there"
  [ -d "$install" ] || fail "the uninstall removed the install folder with the user's designs in it"
  (cd "$install" && find . -type f | sed 's|^\./|Vantrel/|' | LC_ALL=C sort) >"$work/left.txt"
  diff -u "$work/user-files.txt" "$work/left.txt" >&2 \
    || fail "the install folder does not hold exactly the user's files after the uninstall (- expected, + found)"
  while read -r f; do
    cmp -s "$work/user/$f" "$install/${f#Vantrel/}" || fail "the user's ${f#Vantrel/} changed"
  done <"$work/user-files.txt"
  [ ! -e "$install/guide/images" ] || fail "the installer's empty folder guide/images is still there"
  registry >"$reg_dump" || fail "could not read the registry of the prefix"
  expect_no_key "$classes\\Vantrel.Project"
  expect_no_key "$classes\\Vantrel.Menu"
  expect_no_key "$uninstall_key"
}

add_user_file() {
  mkdir -p "$(dirname "$install/$1")" "$(dirname "$work/user/Vantrel/$1")"
  printf 'TPF0 %s\r\n' "$1" >"$work/user/Vantrel/$1"
  cp "$work/user/Vantrel/$1" "$install/$1"
  echo "Vantrel/$1" >>"$work/user-files.txt"
  LC_ALL=C sort -o "$work/user-files.txt" "$work/user-files.txt"
}

install_silently() {
  wine "$setup" /S || fail "the installer failed (status $?)"
  settle
}

uninstall_silently() {
  [ -f "$install/Uninstall.exe" ] || fail "no uninstaller in $install"
  wine "$install_win\\Uninstall.exe" /S || fail "the uninstaller failed (status $?)"
  settle
}

: >"$work/user-files.txt"

# --- 1. Install, then uninstall with the user's designs in the install folder --------------------
start=$SECONDS
install_silently
check_installed
echo "-- silent install: files, Start menu entry, file types and uninstall entry in place: $((SECONDS - start)) s"

add_user_file shop.pum
add_user_file "my designs/lunch.mp"
add_user_file guide/notes.pum
start=$SECONDS
uninstall_silently
check_uninstalled
expect_no_key "$classes\\.mp"
expect_no_key "$classes\\.pum"
echo "-- silent uninstall: all removed, the user's 3 designs kept: $((SECONDS - start)) s"

# --- 2. Another program's file types ----------------------------------------------------------------
start=$SECONDS
wine reg add 'HKCU\Software\Classes\.pum' /ve /d Other.Menu /f >/dev/null || fail "reg add failed"
install_silently
check_installed
expect_value "$uninstall_key" "Previous .pum" Other.Menu
wine reg add 'HKCU\Software\Classes\.mp' /ve /d Other.Project /f >/dev/null || fail "reg add failed"
uninstall_silently
check_uninstalled
expect_value "$classes\\.pum" @ Other.Menu
expect_value "$classes\\.mp" @ Other.Project
expect_no_key "$classes\\.pum\\OpenWithProgids"
expect_no_key "$classes\\.mp\\OpenWithProgids"
echo "-- another program's types: .pum given back, .mp left to the program that took it: $((SECONDS - start)) s"

# --- Nothing outside the prefix ------------------------------------------------------------------------
[ -z "$(marks "$HOME")" ] || fail "Wine's menu builder ran: $(marks "$HOME" | head -n 3)"
marks "$real_home" | LC_ALL=C sort >"$work/marks-after.txt"
new_marks=$(comm -13 "$work/marks-before.txt" "$work/marks-after.txt")
[ -z "$new_marks" ] || fail "desktop entries or MIME types of Wine reached $real_home: $new_marks"
echo "-- no desktop entries, MIME types or icons in $real_home or the temporary home"
