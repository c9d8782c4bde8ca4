#!/usr/bin/env bash
# The Windows designer in a real window under Wine, against the Linux designer: one virtual X
# server with openbox, on which the same steps are played first with the Linux designer and then
# with `wine vantrel.exe` in a fresh Wine prefix. The steps go through the keyboard, as Wine's
# frames and fonts move things about: items added with Ins and the input box (one caption in
# Cyrillic, pasted from the X clipboard, with the code page of both designers pinned to
# windows-1251 through the locale), Checked ticked with Tab and Space, the project saved through
# the file dialog, the preview popped up (an override-redirect window on the X server) with a
# submenu opened from the keys, then a truncated menu file and a project file with a flipped byte
# loaded, each error answered, and the design saved again. The two designers must write the same
# bytes, and a failed load must leave the design as it was. A second start of the Windows designer
# with Wine's uxtheme traced shows the windowsvista style at work. For each designer the time from
# its start until its main window is viewable is printed ("-- start to window: ...").
#
# usage: wine_window_test.sh LINUX_VANTREL LINUX_TOOL WINDOWS_VANTREL OUTPUT_FOLDER
#   Screenshots, the designers' output and the saved files go to OUTPUT_FOLDER. The locale
#   ru_RU.UTF-8 is generated when the machine lacks it (Wine takes its ANSI code page from it).
#   WINE names Wine's loader (default /usr/lib/wine/wine64); VANTREL_WINEDEBUG, when set, is
#   Wine's WINEDEBUG for the run (default -all: Wine silent).
set -euo pipefail
if [ $# -ne 4 ]; then
    echo "usage: $0 LINUX_VANTREL LINUX_TOOL WINDOWS_VANTREL OUTPUT_FOLDER" >&2
    exit 2
fi
for file in "$1" "$2" "$3"; do
    [ -f "$file" ] || { echo "FAIL: no file $file" >&2; exit 1; }
done
linux_app=$(realpath "$1")
tool=$(realpath "$2")
windows_app=$(realpath "$3")
out=$4
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3        # Debian's; another python3 may come first on PATH
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
locale_name=ru_RU.UTF-8        # Russian: windows-1251 on Windows, and for the Linux designer
caption="Файл"                 # ... whose bytes in windows-1251 are these
caption_cp1251='\xd4\xe0\xe9\xeb'

started=$(date +%s.%N)
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log "$out"/*.pum "$out"/*.mp "$out"/*.json "$out"/*.txt
out=$(realpath "$out")
work=$(mktemp -d /tmp/vantrel-wine-window.XXXXXX)
xvfb_pid="" wm_pid="" display=""
app_pid=""                      # the designer that the helpers below act on
app_log=""                      # and what it prints
main=""                         # its main window
clip_pid=""                     # xclip, owning the X clipboard
wine_prefix=""
start_time_linux="" start_time_wine="" start_time_winestyle=""

cleanup() {
    local pid
    for pid in "$clip_pid" "$app_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$wine_prefix" ]; then
        # Ends every Windows program of the prefix and the server itself.
        WINEPREFIX=$wine_prefix timeout 30 "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$wine_prefix timeout 30 "$wineserver" -w 2>/dev/null || true
    fi
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Seconds since the moment $1 (date +%s.%N), with $2 decimals (default 0).
since() { awk -v a="$1" -v b="$(date +%s.%N)" -v d="${2:-0}" 'BEGIN { printf "%.*f", d, b - a }'; }

# Runs the command $2... and prints "-- $1: N s" with the time it took.
timed() {
    local what=$1 t0
    shift
    t0=$(date +%s.%N)
    "$@"
    echo "-- $what: $(since "$t0") s"
}

# xdotool on the virtual display; no call may wait for ever (--sync waits without a limit).
x() { DISPLAY=":$display" timeout 30 xdotool "$@"; }

shot() { DISPLAY=":$display" timeout 30 import -window root "$out/$1.png"; }

# On failure: what the screen showed, which windows were open, and what the designer printed.
fail() {
    echo "FAIL: $*"
    if [ -n "$display" ]; then
        shot failure 2>/dev/null && echo "screenshot: $out/failure.png"
        echo "windows on the screen:"
        for id in $(x search --onlyvisible --name '.' 2>/dev/null); do
            echo "  $id '$(x getwindowname "$id" 2>/dev/null)' $(x getwindowgeometry "$id" 2>/dev/null | tr '\n' ' ')"
        done
    fi
    if [ -n "$app_log" ] && [ -s "$app_log" ]; then
        # (Wine reports each look at the volume of Z:, which is /, where its device cannot be read.)
        echo "designer output ($app_log):"
        grep -v 'FS volume label and serial are not available' "$app_log" | tail -n 30 | sed 's/^/  /'
    fi
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the designer is no longer running"
    fi
    exit 1
}

# The id of the visible window whose whole title is $1, waiting up to $2 seconds (default 60:
# Wine's first dialogs take seconds on a busy machine).
wait_window() {
    local deadline=$(( $(date +%s) + ${2:-60} )) id
    while :; do
        id=$(x search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

wait_gone() {
    local deadline=$(( $(date +%s) + ${2:-60} ))
    while x search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "the window '$1' did not close"
        sleep 0.1
    done
}

# Waits until the main window's title reads $1.
wait_title() {
    local deadline=$(( $(date +%s) + ${2:-60} )) title=""
    while :; do
        title=$(x getwindowname "$main" 2>/dev/null || true)
        [ "$title" = "$1" ] && return 0
        [ "$(date +%s)" -ge "$deadline" ] && fail "the title reads '$title', expected '$1'"
        sleep 0.1
    done
}

# Keys to the main window, raised and focused through the window manager.
keys() {
    x windowactivate --sync "$main" 2>/dev/null || true
    x key --delay 80 "$@"
    sleep 0.4
}

# Keys to whatever has the keyboard now (an open popup, a message box).
keys_now() {
    x key --delay 80 "$@"
    sleep 0.4
}

# The popup windows on the screen: mapped override-redirect windows (the window manager keeps
# a 1 x 1 window of its own mapped).
open_popups() {
    local id info
    for id in $(DISPLAY=":$display" xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
        info=$(DISPLAY=":$display" xwininfo -id "$id" 2>/dev/null) || continue
        if grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" \
            && ! grep -Eq '^ *Width: 1$' <<<"$info"; then
            echo "$id"
        fi
    done
}

# Waits up to 30 seconds until at least $1 popups are open and prints their ids.
wait_popups() {
    local deadline=$(( $(date +%s) + 30 )) popups
    while :; do
        popups=$(open_popups)
        [ "$(printf '%s' "$popups" | grep -c .)" -ge "$1" ] && { echo "$popups"; return 0; }
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.2
    done
}

# Waits up to 30 seconds until no popup is open; fails with $1.
wait_no_popups() {
    local deadline=$(( $(date +%s) + 30 ))
    while [ -n "$(open_popups)" ]; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "$1"
        sleep 0.2
    done
}

# Answers the dialog titled $1 by typing the ASCII text $2 into its focused field and pressing
# Return; the dialog must close and leave no popup (a completion list) behind.
answer() {
    local id
    id=$(wait_window "$1") || fail "no dialog '$1' appeared"
    x windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.3
    x type --delay 40 "$2"
    sleep 0.3
    x key Return
    wait_gone "$1"
    sleep 0.3
    [ -z "$(open_popups)" ] || fail "a popup is still open after '$1' closed"
}

# Answers the input box of Ins with the text $1 pasted from the X clipboard, which another
# program (xclip) owns, with Ctrl+V, as a user of either designer may. (xdotool types a
# character outside the keyboard map by mapping its keysym to a spare key for the moment; the
# designer under Wine got "ФФФФ" for "Файл" so, at 80 and at 400 ms a key: Wine kept the first
# mapping of that key.)
answer_pasted() {
    local id
    stop_clip
    printf '%s' "$1" | DISPLAY=":$display" xclip -selection clipboard -quiet -i >/dev/null 2>&1 &
    clip_pid=$!
    # Wine looks for a new owner of the X clipboard every few seconds when XFixes does not tell it.
    sleep 3
    keys Insert
    id=$(wait_window "Enter item caption") || fail "no input box appeared for '$1'"
    x windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.3
    x key ctrl+v
    sleep 0.5
    shot "$run-pasted"
    x key Return
    wait_gone "Enter item caption"
    stop_clip
}

stop_clip() {
    if [ -n "$clip_pid" ] && kill -0 "$clip_pid" 2>/dev/null; then
        kill "$clip_pid" 2>/dev/null || true
        wait "$clip_pid" 2>/dev/null || true
    fi
    clip_pid=""
}

# Answers the message box titled "Vantrel" (an error report) with Return; kept as the screenshot $1.
answer_box() {
    local id
    id=$(wait_window "Vantrel") || fail "no message box appeared ($1)"
    x windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.5
    shot "$run-$1"
    x key Return
    wait_gone "Vantrel"
    sleep 0.3
}

# A path of the run's folders as the designer $run types it.
typed_path() {
    if [ "$run" = wine ]; then echo "Z:$1"; else echo "$1"; fi
}

# ---------------------------------------------------------------------------------------------
# The steps, the same for both designers. $run names the designer ("linux" or "wine"), $dir its
# folder, where the project is saved.

# Starts the designer with the command $1 and waits up to $2 seconds until its main window is
# mapped; the time goes to start_time_$run.
start_designer() {
    local t0 found deadline
    app_log="$out/designer-$run.log"
    t0=$(date +%s.%N)
    "$1" >"$app_log" 2>&1 &
    app_pid=$!
    deadline=$(( $(date +%s) + $2 ))
    while :; do
        found=$(DISPLAY=":$display" timeout 2 xdotool search --sync --onlyvisible --name '^Vantrel - New project$' 2>/dev/null | head -n 1 || true)
        [ -n "$found" ] && break
        kill -0 "$app_pid" 2>/dev/null || fail "the designer ended before its main window appeared"
        [ "$(date +%s)" -ge "$deadline" ] && fail "the main window did not appear within $2 s"
    done
    printf -v "start_time_$run" '%s' "$(since "$t0" 2)"
    main=$found
    sleep 1 # placed by the window manager
    shot "$run-start"
}

# Menu... with Файл (holding Open and Save), Edit and Exit, added with Ins; Ins keeps the
# selection where it was, so the root gets three items and Файл two.
add_items() {
    answer_pasted "$caption"
    wait_title "Vantrel - New project*" 10 # (an empty caption adds nothing)
    local item
    for item in Edit Exit; do
        keys Insert
        answer "Enter item caption" "$item"
    done
    keys Down                   # Файл
    for item in Open Save; do
        keys Insert
        answer "Enter item caption" "$item"
    done
    wait_title "Vantrel - New project*"
}

# From the outline, Tab goes to Visible, Enabled and then Checked; Space ticks it for Файл.
tick_checked() {
    keys Tab Tab Tab space
    keys Escape                 # back to the outline
    shot "$run-checked"
}

save_project() {
    keys ctrl+s
    answer "Save project" "$(typed_path "$dir/$1.mp")"
    wait_title "Vantrel - $1.mp"
    [ -s "$dir/$1.pum" ] || fail "no menu file $1.pum was written"
    [ -s "$dir/$1.mp" ] || fail "no project file $1.mp was written"
}

# F5 pops the preview up: an override-redirect window that X shows; Down and Right open Файл's
# submenu, a second one; Escape twice closes both.
preview() {
    local popups popup info
    [ -z "$(open_popups)" ] || fail "a popup is open before the preview"
    keys F5
    popups=$(wait_popups 1) || fail "F5 popped no preview up"
    popup=$(head -n 1 <<<"$popups")
    info=$(DISPLAY=":$display" xwininfo -id "$popup")
    grep -q 'Map State: IsViewable' <<<"$info" || fail "the preview is not viewable"
    grep -q 'Override Redirect State: yes' <<<"$info" || fail "the preview is no override-redirect window"
    echo "   preview: window $popup, $(awk -F: '/^ *Width/ {w=$2+0} /^ *Height/ {h=$2+0}
        /Absolute upper-left X/ {x=$2+0} /Absolute upper-left Y/ {y=$2+0} END {print w "x" h " at " x "," y}' <<<"$info"), viewable, override-redirect"
    shot "$run-preview"
    keys_now Down Right
    wait_popups 2 >/dev/null || fail "Down and Right opened no submenu in the preview"
    shot "$run-preview-submenu"
    keys_now Escape Escape
    wait_no_popups "Escape did not close the preview"
}

# A truncated menu file (Load menu) and a project file with its first byte flipped (Load project)
# are reported and change nothing: the title stays, and the design saved again is the same.
damaged_loads() {
    head -c $(( $(stat -c %s "$dir/shop.pum") / 2 )) "$dir/shop.pum" >"$dir/damaged.pum"
    cp "$dir/shop.mp" "$dir/flipped.mp"
    cp "$dir/shop.pum" "$dir/flipped.pum"
    printf '%b' "\\x$(printf '%02x' $(( $(od -An -tu1 -N1 "$dir/shop.mp") ^ 255 )))" |
        dd of="$dir/flipped.mp" bs=1 count=1 conv=notrunc status=none
    ! "$tool" check "$dir/damaged.pum" >/dev/null 2>&1 || fail "the truncated menu file reads"
    ! "$tool" check "$dir/flipped.mp" >/dev/null 2>&1 || fail "the project file with a flipped byte reads"

    keys shift+ctrl+o
    answer "Load menu" "$(typed_path "$dir/damaged.pum")"
    answer_box damaged-menu
    wait_title "Vantrel - shop.mp"
    keys ctrl+o
    answer "Load project" "$(typed_path "$dir/flipped.mp")"
    answer_box damaged-project
    wait_title "Vantrel - shop.mp"
    save_project again
    cmp -s "$dir/shop.pum" "$dir/again.pum" || fail "the menu saved after the failed loads differs: $(cmp "$dir/shop.pum" "$dir/again.pum" 2>&1)"
    cmp -s "$dir/shop.mp" "$dir/again.mp" || fail "the project saved after the failed loads differs: $(cmp "$dir/shop.mp" "$dir/again.mp" 2>&1)"
    shot "$run-after-damaged"
}

# Ctrl+Q ends the designer (nothing is unsaved).
quit_designer() {
    local deadline=$(( $(date +%s) + 60 ))
    keys ctrl+q
    while kill -0 "$app_pid" 2>/dev/null; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "Ctrl+Q did not end the designer"
        sleep 0.2
    done
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# Plays the steps with the designer that the function $2 starts; $1 names the run, $3 is how
# long its first window may take.
play() {
    run=$1
    dir="$work/$run"
    mkdir -p "$dir"
    timed "$run: start to window" start_designer "$2" "$3"
    timed "$run: items added with Ins and the input box" add_items
    timed "$run: Checked ticked from the keyboard" tick_checked
    timed "$run: project saved through the file dialog" save_project shop
    cp "$dir/shop.pum" "$out/$run-shop.pum"
    cp "$dir/shop.mp" "$out/$run-shop.mp"
    timed "$run: preview popped up" preview
    timed "$run: damaged files loaded, design unchanged" damaged_loads
    timed "$run: designer ended" quit_designer
}

# The designers' environments: no Qt setting of the caller (./test sets QT_QPA_PLATFORM), the
# run's own folders for settings, and the Russian locale.
qt_unset=()
for name in $(env | awk -F= '/^QT_/ {print $1}'); do qt_unset+=(-u "$name"); done

launch_linux() {
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cd "$dir"
    exec env "${qt_unset[@]}" -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
        LC_ALL="$locale_name" LANG="$locale_name" \
        HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" \
        XDG_CACHE_HOME="$dir/home/cache" XDG_STATE_HOME="$dir/home/state" \
        XDG_RUNTIME_DIR="$dir/runtime" "$linux_app"
}

# Wine's own environment: the prefix, quiet, no Mono, Gecko or menu entries in the desktop, and a
# HOME of the run.
wine_vars=()
wine_env() {
    env "${qt_unset[@]}" -u WAYLAND_DISPLAY -u DISPLAY "${wine_vars[@]}" "$@"
}

wine_debug=${VANTREL_WINEDEBUG:--all}
launch_wine() {
    cd "$dir"
    exec env "${qt_unset[@]}" -u WAYLAND_DISPLAY "${wine_vars[@]}" WINEDEBUG="$wine_debug" DISPLAY=":$display" \
        "$wine" "$windows_app"
}

# The locale that pins the code page, generated when missing (locale -a spells it ru_RU.utf8).
ensure_locale() {
    local language=${locale_name%%.*} sudo_cmd=""
    locale -a 2>/dev/null | grep -qix "$language\\.utf-\\?8" && return 0
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo -n"
    $sudo_cmd localedef -i "$language" -c -f UTF-8 "$locale_name" ||
        fail "the locale $locale_name is missing and could not be generated (localedef)"
    locale -a 2>/dev/null | grep -qix "$language\\.utf-\\?8" || fail "the locale $locale_name is still missing"
}

make_prefix() {
    mkdir -p "$work/wine-home"
    wine_prefix="$work/wine-prefix"
    mkdir -p "$wine_prefix"
    wine_vars=(WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
        LC_ALL="$locale_name" LANG="$locale_name"
        HOME="$work/wine-home" XDG_CONFIG_HOME="$work/wine-home/config"
        XDG_DATA_HOME="$work/wine-home/data" XDG_CACHE_HOME="$work/wine-home/cache")
    # The prefix is made without a display, so that no window shows meanwhile. Its desktop
    # process (explorer.exe) would go on without one and keep every later window of the prefix
    # off the screen: the server and all it runs end afterwards, and the designer starts the
    # prefix anew, as on a machine where Wine is not running yet.
    wine_env "$wineserver" -p
    wine_env timeout 300 "$wine" wineboot -i >"$out/wineboot.log" 2>&1 ||
        fail "the Wine prefix could not be made: $(tail -n 5 "$out/wineboot.log")"
    wine_env timeout 60 "$wineserver" -k || true
    wine_env timeout 60 "$wineserver" -w || fail "the Wine server did not end after the prefix was made"
    # One server for the designer's run, kept until the end.
    wine_env "$wineserver" -p
}

# ---------------------------------------------------------------------------------------------
timed "locale $locale_name" ensure_locale

# shellcheck source=../../scripts/virtual_display.sh
source "$here/../../scripts/virtual_display.sh"
display_started=$(date +%s.%N)
start_virtual_display "$work" || fail "no virtual X server with a window manager could be started"
echo "-- virtual X server and window manager (display :$display): $(since "$display_started") s"

play linux launch_linux 60

timed "Wine prefix" make_prefix
play wine launch_wine 300

step_compare() {
    local kind
    for kind in pum mp; do
        cmp "$out/linux-shop.$kind" "$out/wine-shop.$kind" ||
            fail "the .$kind files of the two designers differ"
    done
    LC_ALL=C grep -qF "$(printf '%b' "$caption_cp1251")" "$out/wine-shop.pum" ||
        fail "the menu file holds no '$caption' in windows-1251"
    "$tool" check --codepage 1251 "$out/wine-shop.pum" >"$out/shop.pum.txt" ||
        fail "vantrel-tool check failed on the menu file: $(cat "$out/shop.pum.txt")"
    "$tool" check --codepage 1251 "$out/wine-shop.mp" >"$out/shop.mp.txt" ||
        fail "vantrel-tool check failed on the project file: $(cat "$out/shop.mp.txt")"
    "$tool" check --codepage 1251 --json "$out/wine-shop.pum" >"$out/shop.pum.json"
    "$tool" check --codepage 1251 --json "$out/wine-shop.mp" >"$out/shop.mp.json"
    VANTREL_WINDOW_TESTS="$here/../window" "$python" - "$out/shop.pum.json" "$out/shop.mp.json" "$caption" <<'EOF' ||
import json, os, sys
sys.path.insert(0, os.environ["VANTREL_WINDOW_TESTS"])
from menu_items import item, strip

menu = json.load(open(sys.argv[1]))
project = json.load(open(sys.argv[2]))
caption = sys.argv[3]
expected = [item(caption, [item("Open"), item("Save")], checked=True), item("Edit"), item("Exit")]
found = [strip(record) for record in menu.get("items", [])]
problems = []
if found != expected:
    problems.append("menu items differ:\n  expected " + json.dumps(expected, ensure_ascii=False) +
                    "\n  found    " + json.dumps(found, ensure_ascii=False))

def nodes(record):
    return [record["text"], [nodes(child) for child in record.get("children", [])]]

expected_nodes = [["Menu...", [[caption, [["Open", []], ["Save", []]]], ["Edit", []], ["Exit", []]]]]
found_nodes = [nodes(record) for record in project.get("nodes", [])]
if found_nodes != expected_nodes:
    problems.append(f"outline {found_nodes}, expected {expected_nodes}")
for problem in problems:
    print("  " + problem)
sys.exit(1 if problems else 0)
EOF
        fail "the saved files do not hold the design"
}
timed "the two designers' files compared" step_compare

# The style in use. Qt's windowsvista style is the only code of the designer that asks uxtheme
# for the Explorer look of a tree view: it sets the theme "explorer" on a hidden helper window and
# opens the TREEVIEW theme through it. A second start with Wine's uxtheme traced must show both;
# the style draws through uxtheme only while a theme is on (a new prefix of Wine 8 has its Light
# theme on), else it draws as the plain windows style and there is nothing to see.
style_in_use() {
    run=winestyle
    dir="$work/$run"
    mkdir -p "$dir"
    if ! grep -q '^"ThemeActive"="1"' "$wine_prefix/user.reg"; then
        echo "   the Wine prefix has no theme on: the windowsvista style draws as the windows style, not shown"
        return 0
    fi
    wine_debug=-all,trace+uxtheme
    start_designer launch_wine 300
    echo "   second start to window: $start_time_winestyle s"
    quit_designer
    grep -Eq 'trace:uxtheme:SetWindowTheme .*L"explorer"' "$app_log" ||
        fail "the designer set no Explorer theme on a window (the windowsvista style's tree view helper): see $app_log"
    grep -Eq 'trace:uxtheme:MSSTYLES_OpenThemeClass Opened app L"Explorer", class L"TreeView"' "$app_log" ||
        fail "the designer opened no Explorer tree view theme (the windowsvista style's branch arrows): see $app_log"
    echo "   uxtheme: the Explorer tree view theme opened through a helper window (windowsvista); screenshot $run-start.png"
}
timed "wine: the style in use (uxtheme traced)" style_in_use

echo "-- start to window: linux ${start_time_linux} s, wine ${start_time_wine} s"
echo "PASS: the Windows designer under Wine wrote the Linux designer's bytes in $(since "$started") s; screenshots in $out"
