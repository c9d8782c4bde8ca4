#!/usr/bin/env bash
# The designer in a real window: starts a virtual X server with a small window manager (openbox,
# since focus and popups behave differently without one), runs the built designer on it and
# uses it as a person would, with the mouse and the keyboard through xdotool. Each run plays one
# sequence (one function below) in a designer of its own, with its own settings and files:
# basic (adds items with Ins and the input box, selects them, ticks boxes, types a caption, loads
# a bitmap, drags a node onto another, picks an alignment, saves the project through the file
# dialog, loads the menu and the project again and saves them once more); the root marker stays
# after Save project; the alignment shown is the alignment saved; the question before unsaved work
# is discarded, with each answer; a failed Load menu keeps the saved project; Save project asks
# once before it replaces files; the dialogs (Save menu's extension, a typed path of an existing
# file followed at once by Ctrl+Q); a submenu dragged to another parent keeps its items'
# properties; a long menu pops up cut to the screen; Ctrl+Z and Ctrl+Y after a drag give back the
# files from before and after it, Ctrl+D copies a branch; a click on Checked after Ctrl+Z sets
# what the box shows; Shift+Ins three times keeps the order; and a second designer on the same
# display pastes what the first copied (the X clipboard) and plain text from another program;
# every command is reached by keyboard (Shift+F10, Alt+F, F10, F5 and the preview's submenu); and
# two designers on one project see each other's saves (changed by another program); a screen
# reader (AT-SPI) reads the preview's items with their names and states; the main window grown
# to 900 x 700 saves the same project; and the live view opens with Ctrl+L and shows an added item.
# A sequence that continues the basic design starts from the files that basic saves (data/shop.*).
# The saved files are checked with `vantrel-tool check --json` or compared byte for byte, and
# screenshots of the screen are kept in the output folder. The designers keep their settings in
# folders of the run, not the user's.
#
# usage: run_window_test.sh VANTREL VANTREL_TOOL OUTPUT_FOLDER SEQUENCE
#   SEQUENCE names the function sequence_SEQUENCE (or SEQUENCE) below; tests/window/CMakeLists.txt
#   lists them, one ctest entry each.
set -euo pipefail

app=$(realpath "$1")
tool=$(realpath "$2")
out=$3
sequence=$4
python=/usr/bin/python3        # Debian's, with PIL; another python3 may come first on PATH
# Where menu_items.py, the Python helpers of the saved-file checks, lies.
export VANTREL_WINDOW_TESTS="$(cd "$(dirname "$0")" && pwd)"
convert=convert-im6.q16        # ImageMagick's real binary; `convert` may be a stand-in

started=$(date +%s)
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.json "$out"/*.log
work=$(mktemp -d /tmp/vantrel-window.XXXXXX)
xvfb_pid=""
wm_pid=""
app_pid=""                      # the designer that the helpers below act on
app_log="$out/designer.log"     # and what it prints
first_pid=""                    # the designer started first, and a second one beside it
second_pid=""
xclip_pid=""                    # xclip owning the clipboard, as another program
extra_pids=""                   # designers that a sequence starts and stops on its own
reader_bus_pid=""               # the session bus of the screen reader's check (its placeholder child)
display=""

cleanup() {
    local pid
    # shellcheck disable=SC2086
    for pid in "$xclip_pid" "$second_pid" "$first_pid" "$app_pid" "$reader_bus_pid" $extra_pids; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "-- $(( $(date +%s) - started )) s: $*"; }

x() { DISPLAY=":$display" xdotool "$@"; }

shot() { DISPLAY=":$display" import -window root "$out/$1.png"; }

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
    if [ -s "$app_log" ]; then
        echo "designer output ($app_log):"
        tail -n 30 "$app_log" | sed 's/^/  /'
    fi
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the designer is no longer running"
    fi
    exit 1
}

# The id of the visible window whose whole title is $1, waiting up to $2 seconds (default 10).
wait_window() {
    local deadline=$(( $(date +%s) + ${2:-10} )) id
    while :; do
        id=$(x search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

wait_gone() {
    local deadline=$(( $(date +%s) + ${2:-10} ))
    while x search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "the window '$1' did not close"
        sleep 0.1
    done
}

# Waits until the main window's title reads $1.
wait_title() {
    local deadline=$(( $(date +%s) + ${2:-10} )) title=""
    while :; do
        title=$(x getwindowname "$main" 2>/dev/null || true)
        [ "$title" = "$1" ] && return 0
        [ "$(date +%s)" -ge "$deadline" ] && fail "the title reads '$title', expected '$1'"
        sleep 0.1
    done
}

# With VANTREL_WINDOW_TRACE set, a screenshot after every click and key (trace-NN.png).
traced=0
trace() {
    [ -n "${VANTREL_WINDOW_TRACE:-}" ] || return 0
    traced=$((traced + 1))
    shot "$(printf 'trace-%02d' "$traced")"
    echo "   trace-$(printf '%02d' "$traced"): $*"
}

# Moves the pointer to the screen point $1,$2 and waits until it is there. (xdotool's --sync
# waits for a move: given the point the pointer is at already, it waits 15 s in vain.)
move_pointer() {
    local X Y SCREEN WINDOW
    eval "$(x getmouselocation --shell)"
    [ "$X" = "$1" ] && [ "$Y" = "$2" ] || x mousemove --sync "$1" "$2"
}

# A left click at a point of the main window's client area (the layout's coordinates).
click() {
    move_pointer $((win_x + $1)) $((win_y + client_top + $2))
    x click 1
    sleep 0.3
    trace "click $*"
}

# Keys and typed text go to the main window, raised and focused through the window manager.
keys() {
    x windowactivate --sync "$main" 2>/dev/null || true
    x key --delay 60 "$@"
    sleep 0.3
    trace "keys $*"
}

# Keys to whatever has the keyboard now, as a person presses them right after a dialog closed.
keys_now() {
    x key --delay 60 "$@"
    sleep 0.3
    trace "keys now $*"
}

type_text() {
    x windowactivate --sync "$main" 2>/dev/null || true
    x type --delay 80 "$1"
    sleep 0.3
}

# The popup windows (menus, completion lists) on the screen: mapped override-redirect windows.
open_popups() {
    local id info
    for id in $(DISPLAY=":$display" xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
        info=$(DISPLAY=":$display" xwininfo -id "$id" 2>/dev/null) || continue
        # (The window manager keeps a 1 x 1 window of its own mapped.)
        if grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" \
            && ! grep -Eq '^ *Width: 1$' <<<"$info"; then
            echo "$id"
        fi
    done
}

# Answers a modal dialog titled $1 by typing $2 into its focused field and pressing Enter.
answer() {
    local id
    id=$(wait_window "$1") || fail "no dialog '$1' appeared"
    x windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.3
    x type --delay 25 "$2"
    sleep 0.3
    trace "typed into '$1'"
    x key Return
    wait_gone "$1"
    sleep 0.3
    # A file dialog offers completions of the typed path in a popup list, which must close with
    # the dialog (left open, it keeps the keyboard and swallows the next click).
    local popups
    popups=$(open_popups)
    [ -z "$popups" ] || fail "a popup ($popups) is still open after '$1' closed"
    trace "'$1' closed"
}

# Answers the question "Save changes to the project?" with the keys $1 (alt+s Save, alt+d
# Discard, Escape Cancel).
answer_question() {
    local id
    id=$(wait_window "Vantrel") || fail "no question about unsaved changes appeared"
    x windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.3
    shot "question"
    x key "$1"
    wait_gone "Vantrel"
    sleep 0.3
    trace "question answered with $1"
}

# The value of a field of a saved file as `vantrel-tool check --json` reports it (a Python
# expression on the parsed record `r`).
saved_field() {
    "$tool" check "$1" --json >"$out/field.json" || fail "vantrel-tool check failed on $1"
    "$python" -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$out/field.json" "$2"
}

# The screen rows of the outline's highlighted (selected) row, as "top bottom".
selected_row() {
    shot outline-probe
    "$python" - "$out/outline-probe.png" $((win_x + tree_x)) $((win_y + client_top + tree_y)) "$tree_w" "$tree_h" <<'EOF'
import sys
from PIL import Image
path, left, top, width, height = sys.argv[1], *map(int, sys.argv[2:])
image = Image.open(path).convert("RGB")
rows = []
for y in range(top + 2, top + height - 2):
    bluish = 0
    for x in range(left + 2, left + width - 2):
        r, g, b = image.getpixel((x, y))
        if b > 150 and b - r > 80:
            bluish += 1
    if bluish >= 15:
        rows.append(y)
if not rows:
    sys.exit("no highlighted row in the outline")
first = rows[0]
last = first
while last + 1 in rows:
    last += 1
print(first, last)
EOF
}

# The vertical centre (client coordinates) of outline row $1 (0 is the root).
row_y() {
    echo $(( row0_client + $1 * row_h ))
}

# A point on the caption of a node at depth $1 (0 is the root): past the indentation of 19
# pixels per level and the root's expand button, where a click selects the node.
row_x() {
    echo $(( tree_x + 2 + 19 * ($1 + 1) + 12 ))
}

# Drags from one point of the client area to another the way a hand does: press, several small
# moves with short pauses, a rest over the target, release.
drag() {
    local fx=$1 fy=$2 tx=$3 ty=$4 steps=8 i
    move_pointer $((win_x + fx)) $((win_y + client_top + fy))
    sleep 0.3
    x mousedown 1
    sleep 0.15
    for i in $(seq 1 $((steps - 1))); do
        x mousemove $((win_x + fx + (tx - fx) * i / steps)) $((win_y + client_top + fy + (ty - fy) * i / steps))
        sleep 0.05
    done
    move_pointer $((win_x + tx)) $((win_y + client_top + ty))
    sleep 0.4
    x mouseup 1
    sleep 0.5
}

# New project, then the outline Menu...(A(A1),B(B1)) added with Ins and the input box; B stays
# selected. Expects nothing unsaved when it starts (New project asks nothing then).
new_project_a_b() {
    keys ctrl+n
    wait_title "Vantrel - New project"
    click "$(row_x 0)" "$(row_y 0)"         # the root
    for caption in A B; do
        keys Insert
        answer "Enter item caption" "$caption"
    done
    click "$(row_x 1)" "$(row_y 1)"         # A
    keys Insert
    answer "Enter item caption" "A1"
    # Rows now: 0 Menu..., 1 A, 2 A1, 3 B.
    click "$(row_x 1)" "$(row_y 3)"         # B
    keys Insert
    answer "Enter item caption" "B1"
}

# A submenu dragged to another parent keeps the properties of each of its items: in a new
# project, A (disabled) holding A1 (checked, bar break) is dragged onto B, which holds B1; the
# menu saved afterwards has A and A1 below B, each with its own properties. Expects nothing
# unsaved when it starts (New project asks nothing then).
drag_keeps_properties() {
    step "a dragged submenu keeps its items' properties"
    new_project_a_b
    click "$(row_x 1)" "$(row_y 1)"         # A
    # shellcheck disable=SC2086
    click $enabled_box
    click "$(row_x 2)" "$(row_y 2)"         # A1
    # shellcheck disable=SC2086
    click $checked_box
    # shellcheck disable=SC2086
    click $break_box
    keys End Return                         # "BarBreak"
    drag "$(row_x 1)" "$(row_y 1)" "$(row_x 1)" "$(row_y 3)"
    shot dragged-submenu
    keys shift+ctrl+s
    answer "Save menu" "$work/moved.pum"
    [ -s "$work/moved.pum" ] || fail "no menu file moved.pum was written"
    saved_items "$work/moved.pum" \
        "[item('B', [item('A', [item('A1', checked=True, **{'break': 'mbBarBreak'})], enabled=False), item('B1')])]" \
        "the submenu dragged to another parent"
}

# The first design, made as a person would: items added with Ins and the input box, their
# properties set with the mouse and the keyboard, a bitmap loaded, a node dragged onto another,
# an alignment picked, the project saved through the file dialog and its files checked; then the
# menu and the project loaded again and saved once more, byte for byte the same.
sequence_basic() {
    step "items added with Ins and the input box"
    # The root "Menu..." is the first row of the outline.
    click "$(row_x 0)" $((tree_y + 9))
    for caption in File Edit Exit; do
        keys Insert
        answer "Enter item caption" "$caption"
    done
    keys Down Down              # to "Edit"
    for caption in Left Right; do
        keys Insert
        answer "Enter item caption" "$caption"
    done
    # Rows now: 0 Menu..., 1 File, 2 Edit, 3 Left, 4 Right, 5 Exit. "Edit" is selected.
    step "properties: checked, bitmap, radio, caption, enabled, break"
    click "$(row_x 1)" "$(row_y 1)"           # File
    # shellcheck disable=SC2086
    click $checked_box
    # shellcheck disable=SC2086
    click $open_bitmap
    answer "Load bitmap" "$work/red.bmp"
    click "$(row_x 2)" "$(row_y 4)"           # Right
    # shellcheck disable=SC2086
    click $radio_box
    # shellcheck disable=SC2086
    click $checked_box
    click "$(row_x 1)" "$(row_y 5)"           # Exit
    # shellcheck disable=SC2086
    click $caption_field
    keys ctrl+a
    type_text "Quit"
    # shellcheck disable=SC2086
    click $enabled_box
    click "$(row_x 2)" "$(row_y 3)"           # Left
    # shellcheck disable=SC2086
    click $break_box
    keys End Return                             # "BarBreak"
    shot properties

    step "drag 'Right' onto 'File'"
    drag "$(row_x 2)" "$(row_y 4)" "$(row_x 1)" "$(row_y 1)"
    shot dragged

    step "alignment 'Left'"
    # shellcheck disable=SC2086
    click $align_box
    keys Home Return

    step "save the project through the dialog"
    keys ctrl+s
    answer "Save project" "$work/shop.mp"
    wait_title "Vantrel - shop.mp"
    shot saved
    [ -s "$work/shop.pum" ] || fail "no menu file shop.pum was written"
    [ -s "$work/shop.mp" ] || fail "no project file shop.mp was written"

    step "check the saved files"
    "$tool" check "$work/shop.pum" --json >"$out/shop.pum.json" || fail "vantrel-tool check failed on shop.pum: $(cat "$out/shop.pum.json")"
    "$tool" check "$work/shop.mp" --json >"$out/shop.mp.json" || fail "vantrel-tool check failed on shop.mp: $(cat "$out/shop.mp.json")"
    "$python" - "$out/shop.pum.json" "$out/shop.mp.json" <<'EOF' || fail "the saved files do not hold the design"
import json, os, sys
sys.path.insert(0, os.environ["VANTREL_WINDOW_TESTS"])
from menu_items import item, strip

menu = json.load(open(sys.argv[1]))
project = json.load(open(sys.argv[2]))
problems = []
expected_items = [
    item("Right", radioItem=True, checked=True),
    item("File", checked=True, bitmap={"width": 16, "height": 12}),
    item("Edit", [item("Left", **{"break": "mbBarBreak"})]),
    item("Quit", enabled=False),
]
if menu.get("class") != "TPopupMenu":
    problems.append(f"menu class {menu.get('class')!r}")
if menu.get("alignment") != "paRight":
    problems.append(f"alignment {menu.get('alignment')!r}, expected 'paRight' (the box's 'Left')")
actual_items = [strip(record) for record in menu.get("items", [])]
if actual_items != expected_items:
    problems.append("menu items differ:\n  expected " + json.dumps(expected_items) +
                    "\n  found    " + json.dumps(actual_items))

def nodes(record):
    return [record["text"], [nodes(child) for child in record.get("children", [])]]

expected_nodes = [["Menu...", [["Right", []], ["File", []], ["Edit", [["Left", []]]], ["Quit", []]]]]
actual_nodes = [nodes(record) for record in project.get("nodes", [])]
if actual_nodes != expected_nodes:
    problems.append(f"outline nodes {actual_nodes}, expected {expected_nodes}")
settings = {"class": "TTreeView", "name": "TreeView1", "left": 8, "top": 40, "width": 161,
            "height": 297, "dragMode": "dmAutomatic", "hideSelection": False, "indent": 19,
            "readOnly": True, "popupMenu": "MainForm.LV_Menu"}
for key, value in settings.items():
    if project.get(key) != value:
        problems.append(f"project {key} = {project.get(key)!r}, expected {value!r}")
for problem in problems:
    print("  " + problem)
sys.exit(1 if problems else 0)
EOF

    step "load the menu, save it again"
    keys shift+ctrl+o
    answer "Load menu" "$work/shop.pum"
    wait_title "Vantrel - Custom menu"
    shot menu-mode
    keys shift+ctrl+s
    answer "Save menu" "$work/again.pum"
    cmp "$work/shop.pum" "$work/again.pum" || fail "the menu saved after Load menu differs from the loaded file"

    step "load the project, save it under another name"
    keys ctrl+o
    answer "Load project" "$work/shop.mp"
    wait_title "Vantrel - shop.mp"
    keys ctrl+s
    answer "Save project" "$work/reload.mp"
    wait_title "Vantrel - reload.mp"
    cmp "$work/shop.pum" "$work/reload.pum" || fail "the reloaded project's menu file differs"
    cmp "$work/shop.mp" "$work/reload.mp" || fail "the reloaded project's project file differs"
    shot final
    # The sequences that continue this design start from copies of these files (data/shop.*).
    cp "$work/shop.mp" "$work/shop.pum" "$out/"
    same_bytes "$VANTREL_WINDOW_TESTS/data/shop.mp" "the saved project (if the change is meant, copy $out/shop.mp to tests/window/data)" "$work/shop.mp"
    same_bytes "$VANTREL_WINDOW_TESTS/data/shop.pum" "the saved menu (if the change is meant, copy $out/shop.pum to tests/window/data)" "$work/shop.pum"

    # The screenshot shows a drawn window, not a blank screen.
    colours=$("$convert" "$out/saved.png" -crop "${WIDTH}x${HEIGHT}+${win_x}+${win_y}" +repage -format %k info:)
    [ "$colours" -ge 8 ] || fail "the screenshot of the window has only $colours colours"
}

# A menu taller than the screen pops up cut to the screen: a 300-item menu file made with
# vantrel-tool build is loaded with Load menu and popped up from "Click here"; the popup's window
# must be no taller than the screen, lie on it, and be cut, not small.
long_menu_popup_cut_to_screen() {
    step "a 300-item menu pops up cut to the screen"
    local text="$work/long.txt" i id popup="" popup_h=0 popup_x popup_y popup_w screen_w screen_h deadline
    local WINDOW X Y WIDTH HEIGHT SCREEN # set by getwindowgeometry --shell; the main window's stay
    {
        echo "object TPopupMenu"
        for i in $(seq 1 300); do printf '  object TMenuItem\n    Caption = "Item %d"\n  end\n' "$i"; done
        echo "end"
    } >"$text"
    "$tool" build "$text" -o "$work/long.pum" || fail "vantrel-tool build could not make the long menu"
    keys shift+ctrl+o
    answer "Load menu" "$work/long.pum"
    wait_title "Vantrel - Custom menu"
    read -r screen_w screen_h < <(x getdisplaygeometry)
    # The popup is the tallest of the windows that became visible with the click.
    local before
    before=$(x search --onlyvisible --name '' 2>/dev/null | sort || true)
    # "Click here" (GroupBox1) lies at 192,280 in the client area, 185 x 65.
    click $((192 + 90)) $((280 + 40))
    deadline=$(( $(date +%s) + 10 ))
    while :; do
        for id in $(x search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$before") -); do
            eval "$(x getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            if [ "$HEIGHT" -gt "$popup_h" ]; then
                popup=$id popup_h=$HEIGHT popup_y=$Y popup_x=$X popup_w=$WIDTH
            fi
        done
        [ "$popup_h" -gt $((screen_h / 2)) ] && break
        [ "$(date +%s)" -ge "$deadline" ] && fail "no tall popup appeared (the tallest new window: $popup_h pixels)"
        sleep 0.2
    done
    shot long-menu
    echo "popup $popup at $popup_x,$popup_y, ${popup_w}x$popup_h on a ${screen_w}x$screen_h screen"
    [ "$popup_h" -le "$screen_h" ] || fail "the popup is $popup_h pixels tall, the screen $screen_h"
    [ "$popup_y" -ge 0 ] && [ $((popup_y + popup_h)) -le "$screen_h" ] || fail "the popup runs off the screen (y $popup_y)"
    [ "$popup_x" -ge 0 ] && [ $((popup_x + popup_w)) -le "$screen_w" ] || fail "the popup runs off the screen (x $popup_x)"
    x key Escape
    sleep 0.3
    x search --onlyvisible --name '' 2>/dev/null | grep -qx "$popup" && fail "Esc did not close the popup"
    return 0
}

# ---------------------------------------------------------------------------------------------
# The root marker is never renamed: after Save project the root shows the placeholder, and what
# is typed where the caption field was changes nothing.
sequence_root_marker() {
    step "the root stays 'Menu...' after Save project"
    click "$(row_x 0)" "$(row_y 0)"         # Menu...
    keys ctrl+s
    answer "Save project" "$work/root.mp"
    wait_title "Vantrel - root.mp"
    # shellcheck disable=SC2086
    click $caption_field
    keys Z
    shot root-after-z
    wait_title "Vantrel - root.mp" 2       # nothing changed, so nothing is unsaved
    keys ctrl+s
    answer "Save project" "$work/root2.mp"
    wait_title "Vantrel - root2.mp"
    [ "$(saved_field "$work/root2.mp" 'r["nodes"][0]["text"]')" = "Menu..." ] || fail "the root was renamed"
    cmp -s "$work/root.mp" "$work/root2.mp" || fail "typing into the hidden caption field changed the outline"
}

# The alignment shown is the alignment saved: chosen, then a rebuild; and loaded, then a rebuild.
sequence_alignment() {
    step "'Center' survives a rebuild"
    # shellcheck disable=SC2086
    click $align_box
    keys Home Down Return                   # "Center"
    click "$(row_x 1)" "$(row_y 1)"          # another node: the menu is rebuilt
    keys ctrl+s
    answer "Save project" "$work/centre.mp"
    wait_title "Vantrel - centre.mp"
    [ "$(saved_field "$work/centre.pum" 'r.get("alignment")')" = "paCenter" ] || fail "centre.pum lost the centre alignment"

    step "a loaded centre alignment survives a rebuild"
    keys ctrl+n
    wait_title "Vantrel - New project"
    keys ctrl+o
    answer "Load project" "$work/centre.mp"
    wait_title "Vantrel - centre.mp"
    shot alignment-loaded
    click "$(row_x 1)" "$(row_y 2)"          # a node other than the first: rebuilt
    keys ctrl+s
    answer "Save project" "$work/centre2.mp"
    wait_title "Vantrel - centre2.mp"
    [ "$(saved_field "$work/centre2.pum" 'r.get("alignment")')" = "paCenter" ] || fail "centre2.pum lost the loaded centre alignment"
}

# The question before unsaved work is discarded, with each answer.
sequence_unsaved_question() {
    step "unsaved changes: the title's mark"
    click "$(row_x 1)" "$(row_y 1)"
    # shellcheck disable=SC2086
    click $checked_box
    wait_title "Vantrel - centre2.mp*"

    step "unsaved changes: Cancel leaves everything"
    keys ctrl+n
    answer_question Escape
    wait_title "Vantrel - centre2.mp*"
    keys ctrl+q
    answer_question Escape
    kill -0 "$app_pid" 2>/dev/null || fail "Exit went on after Cancel"
    wait_title "Vantrel - centre2.mp*"

    step "unsaved changes: Discard goes on"
    keys ctrl+n
    answer_question alt+d
    wait_title "Vantrel - New project"

    step "unsaved changes: Save, replacing a file, then the command goes on"
    click "$(row_x 0)" "$(row_y 0)"
    keys Insert
    answer "Enter item caption" "Extra"
    wait_title "Vantrel - New project*"
    keys shift+ctrl+o
    answer_question alt+s
    local id
    id=$(wait_window "Save project") || fail "Save did not open the save dialog"
    x windowactivate --sync "$id" 2>/dev/null || true
    x type --delay 25 "$work/centre2.mp"
    x key Return
    wait_gone "Save project"
    # The files exist: Save project asks once before it replaces them.
    answer_question alt+r
    [ "$(saved_field "$work/centre2.mp" 'r["nodes"][0]["children"][0]["text"]')" = "Extra" ] || fail "Save did not save the project"
    answer "Load menu" "$work/shop.pum"
    wait_title "Vantrel - Custom menu"
}

# A failed load changes nothing: after a saved project, Load menu of a damaged file reports the
# error and leaves the project as it was, so that Save menu over the project's menu file writes
# the same bytes as before. Expects nothing unsaved when it starts.
sequence_failed_load_keeps_project() {
    step "a failed Load menu keeps the saved project"
    keys ctrl+o
    answer "Load project" "$work/centre2.mp"
    wait_title "Vantrel - centre2.mp"
    cp "$work/centre2.pum" "$work/centre2-saved.pum"
    head -c $(( $(stat -c %s "$work/centre2.pum") / 2 )) "$work/centre2.pum" >"$work/damaged.pum"
    keys shift+ctrl+o
    answer "Load menu" "$work/damaged.pum"
    shot failed-load
    answer_question Return                  # the error report
    wait_title "Vantrel - centre2.mp"
    keys shift+ctrl+s
    answer "Save menu" "$work/centre2.pum"
    answer_question alt+r                   # "centre2.pum already exists. Replace it?"
    wait_title "Vantrel - centre2.mp"
    same_bytes "$work/centre2-saved.pum" "Save menu after a failed Load menu" "$work/centre2.pum"
}

# Fails naming the step $1 if a question (a window titled "Vantrel") or the file dialog's own
# question (a window titled "Save project") shows within a second.
no_second_question() {
    sleep 1
    if x search --onlyvisible --name '^(Vantrel|Save project)$' >/dev/null 2>&1; then
        fail "$1: a second question showed"
    fi
}

# Save project asks once before it replaces files, also a menu file beside no project file, and
# Cancel keeps them; Replace writes both. Expects nothing unsaved and the project centre2.mp.
sequence_replace_asks_once() {
    step "Save project over an existing menu file asks once; Cancel keeps it"
    printf 'old menu' >"$work/tray.pum"
    keys ctrl+s
    answer "Save project" "$work/tray.mp"
    shot replace-question
    answer_question Escape
    no_second_question "Cancel of the question before replacing tray.pum"
    wait_title "Vantrel - centre2.mp"
    [ "$(cat "$work/tray.pum")" = "old menu" ] || fail "Cancel did not keep tray.pum"
    [ ! -e "$work/tray.mp" ] || fail "Cancel wrote tray.mp"

    step "Save project over both files asks once; Cancel keeps both, Replace writes both"
    printf 'old project' >"$work/tray.mp"
    keys ctrl+s
    answer "Save project" "$work/tray.mp"
    answer_question Escape
    no_second_question "Cancel of the question before replacing tray.mp and tray.pum"
    [ "$(cat "$work/tray.pum")" = "old menu" ] || fail "Cancel did not keep tray.pum"
    [ "$(cat "$work/tray.mp")" = "old project" ] || fail "Cancel did not keep tray.mp"
    keys ctrl+s
    answer "Save project" "$work/tray.mp"
    answer_question alt+r
    wait_title "Vantrel - tray.mp"
    no_second_question "Replace of tray.mp and tray.pum"
    same_bytes "$work/centre2.pum" "Save project replacing tray.pum" "$work/tray.pum"
    same_bytes "$work/centre2.mp" "Save project replacing tray.mp" "$work/tray.mp"
}

# Dialog details: Save menu's own extension; a typed path of an existing file, Return, and at
# once Ctrl+Q, which must reach the main window (Menu mode has nothing unsaved: it closes).
sequence_dialogs() {
    step "Save menu adds .pum"
    keys shift+ctrl+s
    answer "Save menu" "$work/sm2"
    [ -s "$work/sm2.pum" ] || fail "Save menu did not write sm2.pum"
    [ ! -e "$work/sm2.mp" ] || fail "Save menu wrote sm2.mp"

    step "Ctrl+Q right after a dialog given the typed path of an existing file"
    keys shift+ctrl+o
    answer "Load menu" "$work/shop.pum"
    wait_title "Vantrel - Custom menu"
    keys_now ctrl+q
    local deadline=$(( $(date +%s) + 10 ))
    while kill -0 "$app_pid" 2>/dev/null; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "Ctrl+Q did not close the designer after the dialog closed"
        sleep 0.1
    done
    wait "$app_pid" 2>/dev/null || true
    app_pid="" first_pid=""
}

# Fails naming the step $2 unless the files $1 and $3 hold the same bytes.
same_bytes() {
    cmp -s "$1" "$3" || fail "$2: $(basename "$1") and $(basename "$3") differ ($(cmp "$1" "$3" 2>&1 | head -n 1))"
}

# Saves the project as $work/$1.mp through the dialog (writing $1.pum beside it) and waits for
# the title to name it.
save_project_as() {
    keys ctrl+s
    answer "Save project" "$work/$1.mp"
    wait_title "Vantrel - $1.mp"
}

# Compares the menu items of the saved file $1 with the Python expression $2, a list of the
# expected top-level items written with item(caption, items, **properties); $3 names the step.
# The fields of item() are compared, a bitmap by its size.
saved_items() {
    local name
    name=$(basename "$1")
    "$tool" check "$1" --json >"$out/$name.json" || fail "$3: vantrel-tool check failed on $name"
    "$python" - "$out/$name.json" "$2" <<'EOF' || fail "$3: $name does not hold the expected items"
import json, os, sys
sys.path.insert(0, os.environ["VANTREL_WINDOW_TESTS"])
from menu_items import item, strip

expected = eval(sys.argv[2])
actual = [strip(record) for record in json.load(open(sys.argv[1])).get("items", [])]
if actual != expected:
    print("  expected " + json.dumps(expected) + "\n  found    " + json.dumps(actual))
    sys.exit(1)
EOF
}

# The captions of the outline's top-level items in the saved project $1, as a Python list.
saved_outline() {
    saved_field "$1" '[node["text"] for node in r["nodes"][0]["children"]]'
}

# Undo and redo of a real drag, and Ctrl+D: in a new project A (disabled) holding A1 (checked)
# and B (checked, a bitmap) holding B1 are saved; A is dragged onto B and saved again. Ctrl+Z
# gives back the bytes from before the drag and Ctrl+Y those after it; undoing and redoing back
# to the saved state clears the title's mark. Then Ctrl+D on B makes "B 2" right after B, a copy
# with every property of the branch. Expects nothing unsaved when it starts; leaves nothing
# unsaved.
sequence_undo_drag_and_duplicate() {
    step "undo and redo of a drag"
    new_project_a_b
    # shellcheck disable=SC2086
    click $checked_box
    # shellcheck disable=SC2086
    click $open_bitmap
    answer "Load bitmap" "$work/red.bmp"
    click "$(row_x 1)" "$(row_y 1)"         # A
    # shellcheck disable=SC2086
    click $enabled_box
    click "$(row_x 2)" "$(row_y 2)"         # A1
    # shellcheck disable=SC2086
    click $checked_box
    save_project_as before
    local a='item("A", [item("A1", checked=True)], enabled=False)'
    local bitmap='bitmap={"width": 16, "height": 12}'
    saved_items "$work/before.pum" "[$a, item('B', [item('B1')], checked=True, $bitmap)]" \
        "the design before the drag"

    drag "$(row_x 1)" "$(row_y 1)" "$(row_x 1)" "$(row_y 3)"
    wait_title "Vantrel - before.mp*"
    shot undo-dragged
    save_project_as after
    saved_items "$work/after.pum" "[item('B', [$a, item('B1')], checked=True, $bitmap)]" "the drag of A onto B"

    keys ctrl+z
    wait_title "Vantrel - after.mp*"
    keys ctrl+y
    wait_title "Vantrel - after.mp"         # back at the saved state: nothing unsaved
    keys ctrl+z
    wait_title "Vantrel - after.mp*"
    shot undo-undone
    save_project_as undone
    same_bytes "$work/before.pum" "Ctrl+Z after the drag" "$work/undone.pum"
    same_bytes "$work/before.mp" "Ctrl+Z after the drag" "$work/undone.mp"
    keys ctrl+y
    wait_title "Vantrel - undone.mp*"
    save_project_as redone
    same_bytes "$work/after.pum" "Ctrl+Y after the undone drag" "$work/redone.pum"
    same_bytes "$work/after.mp" "Ctrl+Y after the undone drag" "$work/redone.mp"

    step "Ctrl+D duplicates a branch with its properties"
    click "$(row_x 1)" "$(row_y 1)"         # B, holding A and B1 since the redo
    keys ctrl+d
    wait_title "Vantrel - redone.mp*"
    shot duplicated
    save_project_as duplicated
    saved_items "$work/duplicated.pum" \
        "[item(caption, [$a, item('B1')], checked=True, $bitmap) for caption in ('B', 'B 2')]" "Ctrl+D on B"
    [ "$(saved_outline "$work/duplicated.mp")" = "['B', 'B 2']" ] ||
        fail "Ctrl+D on B: the outline of duplicated.mp reads $(saved_outline "$work/duplicated.mp"), not B, B 2"
}

# Undo of a tick on "Checked", then a second tick: the box shows the undone value after Ctrl+Z,
# so the second click ticks it again and the item is saved checked. In a new project B is ticked,
# Ctrl+Z takes it back, B is ticked once more and the project saved. Expects nothing unsaved when
# it starts; leaves nothing unsaved.
sequence_undo_checked_then_click() {
    step "a click on Checked after Ctrl+Z sets what the box shows"
    new_project_a_b                         # B selected
    # shellcheck disable=SC2086
    click $checked_box
    keys ctrl+z
    wait_title "Vantrel - New project*"
    # shellcheck disable=SC2086
    click $checked_box
    shot undo-checked-clicked
    save_project_as checked_again
    saved_items "$work/checked_again.pum" "[item('A', [item('A1')]), item('B', [item('B1')], checked=True)]" \
        "Checked, Ctrl+Z, Checked"
}

# Add after (Shift+Ins) three times selects each new sibling, so the three come out in the order
# they were added: after A1, C1, C2 and C3. Expects nothing unsaved when it starts; leaves nothing
# unsaved.
sequence_add_after_keeps_order() {
    step "Shift+Ins three times keeps the order"
    new_project_a_b
    click "$(row_x 2)" "$(row_y 2)"         # A1
    for caption in C1 C2 C3; do
        keys shift+Insert
        answer "Enter item caption" "$caption"
    done
    shot add-after-three
    save_project_as added_after
    saved_items "$work/added_after.pum" \
        "[item('A', [item('A1'), item('C1'), item('C2'), item('C3')]), item('B', [item('B1')])]" \
        "Shift+Ins with C1, C2, C3 after A1"
}

# The visible window of the process $1 whose whole title is $2, waiting up to 20 seconds.
wait_window_of() {
    local deadline=$(( $(date +%s) + 20 )) id
    while :; do
        id=$(x search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
}

# Makes the designer with process id $1, main window $2 and output file $3 the one that the
# helpers act on, raised and focused (the two designers' windows may overlap).
use_designer() {
    local X Y WIDTH HEIGHT
    app_pid=$1 main=$2 app_log=$3
    x windowactivate --sync "$main" 2>/dev/null || true
    client_geometry "$main"
    win_x=$X win_y=$Y
}

# The clipboard's contents of the type $1 (default: its text, as a text editor pastes it),
# without a final line break.
clipboard() {
    DISPLAY=":$display" timeout 5 xclip -selection clipboard -o ${1:+-t "$1"} 2>/dev/null || true
}

# Waits until the clipboard's text (or contents of the type $3) reads $1; $2 names the step.
wait_clipboard() {
    local deadline=$(( $(date +%s) + 10 )) text=""
    while :; do
        text=$(clipboard "${3:-}")
        [ "$text" = "$1" ] && return 0
        [ "$(date +%s)" -ge "$deadline" ] && fail "$2: the clipboard reads '$text', expected '$1'"
        sleep 0.1
    done
}

# Puts the text $1 on the clipboard as the only content of the type $2 (default: text), owned by
# xclip, as another program would.
offer_clipboard() {
    if [ -n "$xclip_pid" ]; then
        kill "$xclip_pid" 2>/dev/null || true
        wait "$xclip_pid" 2>/dev/null || true
    fi
    printf '%s' "$1" | DISPLAY=":$display" xclip -selection clipboard -quiet ${2:+-t "$2"} >>"$out/xclip.log" 2>&1 &
    xclip_pid=$!
}

# Two designers at once on one display, through the X clipboard: the first loads shop.mp and
# copies "File" (checked, a bitmap) and then the submenu "Edit" (holding "Left", a bar break);
# the second, in a new project, pastes each, picks shop.mp's alignment and saves. The first then
# deletes the other items and saves: both designs are the same, so the saved files must be the
# same bytes. The copy's text
# is what a text editor would paste. Then the second designer pastes indented plain text from
# another program (a caption a sibling has becomes unique), and refuses damaged menu data with a
# message. Expects nothing unsaved when it starts; leaves nothing unsaved.
sequence_two_designers() {
    step "two designers: copy in one, paste in the other"
    local first_main=$main second_main
    keys ctrl+o
    answer "Load project" "$work/shop.mp"
    wait_title "Vantrel - shop.mp"
    # Rows now: 0 Menu..., 1 Right, 2 File, 3 Edit; "Quit" is the last.
    launch_designer "$out/designer-2.log"
    second_pid=$launched_pid
    second_main=$(wait_window_of "$second_pid" "Vantrel - New project") ||
        { app_log="$out/designer-2.log"; fail "the second designer's window did not appear"; }
    # Beside the first, so that the screenshots show both.
    x windowmove --sync "$second_main" 560 200 2>/dev/null || true

    click "$(row_x 1)" "$(row_y 2)"         # File in the first designer
    keys ctrl+c
    wait_clipboard "File" "Ctrl+C on File"
    clipboard TARGETS | grep -qx 'application/x-vantrel-menu' || fail "Ctrl+C on File: the clipboard offers no menu data"
    use_designer "$second_pid" "$second_main" "$out/designer-2.log"
    click "$(row_x 0)" "$(row_y 0)"         # the root: the paste becomes its first child
    keys ctrl+v
    wait_title "Vantrel - New project*"

    use_designer "$first_pid" "$first_main" "$out/designer.log"
    click "$(row_x 1)" "$(row_y 3)"         # Edit
    keys ctrl+c
    wait_clipboard $'Edit\n  Left' "Ctrl+C on Edit"
    use_designer "$second_pid" "$second_main" "$out/designer-2.log"
    click "$(row_x 1)" "$(row_y 1)"         # File, pasted: Edit comes after it
    keys ctrl+v
    # shellcheck disable=SC2086
    click $align_box
    keys Home Return                        # "Left", as in shop.mp
    shot two-designers
    save_project_as pasted
    saved_items "$work/pasted.pum" \
        "[item('File', checked=True, bitmap={'width': 16, 'height': 12}), item('Edit', [item('Left', **{'break': 'mbBarBreak'})])]" \
        "the paste into the second designer"

    use_designer "$first_pid" "$first_main" "$out/designer.log"
    click "$(row_x 1)" "$(row_y 1)"         # Right
    keys Delete
    keys End Delete                         # Quit
    save_project_as copied
    same_bytes "$work/copied.pum" "the items pasted into the second designer" "$work/pasted.pum"
    same_bytes "$work/copied.mp" "the items pasted into the second designer" "$work/pasted.mp"

    step "two designers: plain text from another program"
    offer_clipboard $'Tools\n  Zoom\n\t  In\nEdit\n'
    wait_clipboard $'Tools\n  Zoom\n\t  In\nEdit' "the text offered by xclip"
    use_designer "$second_pid" "$second_main" "$out/designer-2.log"
    click "$(row_x 0)" "$(row_y 0)"
    keys ctrl+v
    save_project_as text
    saved_items "$work/text.pum" \
        "[item('Tools', [item('Zoom', [item('In')])]), item('Edit 2'),
          item('File', checked=True, bitmap={'width': 16, 'height': 12}), item('Edit', [item('Left', **{'break': 'mbBarBreak'})])]" \
        "the plain text pasted into the second designer"

    step "two designers: damaged menu data pastes nothing"
    offer_clipboard "TPF0 not a menu" application/x-vantrel-menu
    wait_clipboard "TPF0 not a menu" "the damaged menu data offered by xclip" application/x-vantrel-menu
    keys ctrl+v
    answer_question Return                  # the message saying why nothing was pasted
    kill "$xclip_pid" 2>/dev/null || true
    wait "$xclip_pid" 2>/dev/null || true
    xclip_pid=""

    keys ctrl+q                             # nothing unsaved, nothing pasted: it ends at once
    local deadline=$(( $(date +%s) + 10 ))
    while kill -0 "$second_pid" 2>/dev/null; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "Ctrl+Q did not close the second designer"
        sleep 0.1
    done
    wait "$second_pid" 2>/dev/null || true
    second_pid=""
    use_designer "$first_pid" "$first_main" "$out/designer.log"
}

# The open popup windows, waiting up to 10 seconds until there are at least $1 of them; prints
# their ids, or returns 1 when they do not come.
wait_popups() {
    local deadline=$(( $(date +%s) + 10 )) popups
    while :; do
        popups=$(open_popups)
        [ "$(printf '%s' "$popups" | grep -c .)" -ge "$1" ] && { echo "$popups"; return 0; }
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# Waits up to 10 seconds until no popup window is open; fails with $1.
wait_no_popups() {
    local deadline=$(( $(date +%s) + 10 ))
    while [ -n "$(open_popups)" ]; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "$1"
        sleep 0.1
    done
}

# Every command by keyboard, in a designer of its own (its own settings): Shift+F10 opens the
# outline's context menu, Alt+F the File menu, F10 then Down the File menu too, F5 (Tree > "Try
# menu") pops the preview up at the centre of "Click here", and a submenu pointed at in the
# preview appears after the submenu delay. The designer is ended again; the other one is then
# the one the helpers act on, as before.
sequence_keyboard_reach() {
    step "every command by keyboard"
    local saved_pid=$app_pid saved_main=$main saved_log=$app_log
    local home="$work/home-keys" log="$out/designer-keys.log" pid keys_main popup info popup_x popup_y want_x want_y
    mkdir -p "$home"
    (
        cd "$work"
        exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
            HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
            XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
            XDG_RUNTIME_DIR="$work/runtime" "$app"
    ) >"$log" 2>&1 &
    pid=$!
    second_pid=$pid # ended by the cleanup if a step fails
    keys_main=$(wait_window_of "$pid" "Vantrel - New project") || { app_log=$log; fail "the designer's window did not appear"; }
    sleep 0.5 # placed by the window manager
    use_designer "$pid" "$keys_main" "$log"

    # Sub (holding Inner) and Plain, added from the keyboard.
    click "$(row_x 0)" "$(row_y 0)"         # the root; the outline has the focus
    for caption in Sub Plain; do
        keys Insert
        answer "Enter item caption" "$caption"
    done
    keys Down                               # Sub
    keys Insert
    answer "Enter item caption" "Inner"

    keys shift+F10
    wait_popups 1 >/dev/null || fail "Shift+F10 in the outline opened no context menu"
    shot keys-context-menu
    keys_now Escape
    wait_no_popups "Escape did not close the outline's context menu"

    keys alt+f
    wait_popups 1 >/dev/null || fail "Alt+F opened no menu"
    shot keys-alt-f
    keys_now Escape Escape                  # the menu, then the menu bar
    wait_no_popups "Escape did not close the File menu"

    keys F10 Down
    wait_popups 1 >/dev/null || fail "F10 and Down opened no menu"
    keys_now Escape Escape
    wait_no_popups "Escape did not close the menu opened from F10"

    # "Click here" (GroupBox1) lies at 192,280 in the client area, 185 x 65: its centre is 92,32
    # inside it. A new design opens with its left edge there.
    keys F5
    popup=$(wait_popups 1) || fail "F5 popped no preview up"
    popup=$(head -n 1 <<<"$popup")
    info=$(DISPLAY=":$display" xwininfo -id "$popup")
    popup_x=$(awk -F: '/Absolute upper-left X/ {print $2+0}' <<<"$info")
    popup_y=$(awk -F: '/Absolute upper-left Y/ {print $2+0}' <<<"$info")
    want_x=$((win_x + 192 + 92)) want_y=$((win_y + client_top + 280 + 32))
    shot keys-f5
    [ "$popup_x" -ge $((want_x - 1)) ] && [ "$popup_x" -le $((want_x + 1)) ] &&
        [ "$popup_y" -ge $((want_y - 1)) ] && [ "$popup_y" -le $((want_y + 1)) ] ||
        fail "F5: the preview opened at $popup_x,$popup_y, expected $want_x,$want_y (the centre of Click here)"
    # Pointed at, Sub (the first row) opens its submenu after the delay.
    move_pointer $((popup_x + 30)) $((popup_y + 11))
    wait_popups 2 >/dev/null || fail "the submenu of the row pointed at did not appear"
    shot keys-submenu
    keys_now Escape Escape                  # the submenu, then the preview
    wait_no_popups "Escape did not close the preview"

    keys ctrl+q
    answer_question alt+d
    local deadline=$(( $(date +%s) + 10 ))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "Ctrl+Q did not close the designer"
        sleep 0.1
    done
    wait "$pid" 2>/dev/null || true
    second_pid=""
    use_designer "$saved_pid" "$saved_main" "$saved_log"
}

# Two designers of their own (own settings) on one project, shop.mp opened in both: A adds an
# item and saves; B, active again, marks its design unsaved, adds its own item and saves, and its
# one question names both files that A changed (its text selected with the mouse and read from the
# X selection). A, active again, marks its design unsaved too and asks before it exits. The
# designer the other sequences use is left as it was.
sequence_changed_on_disk() {
    step "changed on disk: two designers on one project"
    local dir="$work/disk" home="$work/home-disk" data="$VANTREL_WINDOW_TESTS/../data/files"
    local saved_pid=$app_pid saved_main=$main saved_log=$app_log a_pid b_pid a_main b_main pid
    mkdir -p "$dir" "$home"
    cp "$data/example.mp" "$dir/shop.mp"
    cp "$data/example.pum" "$dir/shop.pum"
    for pid in a b; do
        (
            cd "$dir"
            exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
                HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
                XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
                XDG_RUNTIME_DIR="$work/runtime" "$app" "$dir/shop.mp"
        ) >"$out/designer-disk-$pid.log" 2>&1 &
        extra_pids="$extra_pids $!"
        if [ "$pid" = a ]; then a_pid=$!; else b_pid=$!; fi
    done
    a_main=$(wait_window_of "$a_pid" "Vantrel - shop.mp") ||
        { app_log="$out/designer-disk-a.log"; fail "designer A did not open shop.mp"; }
    b_main=$(wait_window_of "$b_pid" "Vantrel - shop.mp") ||
        { app_log="$out/designer-disk-b.log"; fail "designer B did not open shop.mp"; }
    x windowmove --sync "$b_main" 560 200 2>/dev/null || true

    use_designer "$a_pid" "$a_main" "$out/designer-disk-a.log"
    keys Insert                             # a new item below the selected root
    answer "Enter item caption" "From A"
    wait_title "Vantrel - shop.mp*"
    keys ctrl+s
    answer "Save project" "$dir/shop.mp"
    answer_question alt+r                   # "shop.mp and shop.pum already exist. Replace them?"
    wait_title "Vantrel - shop.mp"

    use_designer "$b_pid" "$b_main" "$out/designer-disk-b.log"
    wait_title "Vantrel - shop.mp*"         # A's save, found when B became active
    shot changed-on-disk-b
    keys Insert
    answer "Enter item caption" "From B"
    keys ctrl+s
    answer "Save project" "$dir/shop.mp"
    local question
    question=$(wait_window "Vantrel") || fail "B's save asked nothing before replacing A's files"
    # Its text, selected with the mouse from the first line to past the last one, as the X
    # selection (PRIMARY) holds it.
    x windowactivate --sync "$question" 2>/dev/null || true
    sleep 0.3
    local X Y WIDTH HEIGHT deadline text=""
    client_geometry "$question"
    move_pointer $((X + 150)) $((Y + 18))
    x mousedown 1
    sleep 0.05
    move_pointer $((X + 250)) $((Y + 40))
    sleep 0.05
    move_pointer $((X + WIDTH - 10)) $((Y + HEIGHT - 42))
    sleep 0.1
    x mouseup 1
    deadline=$(( $(date +%s) + 10 ))
    until grep -q "changed by another program" <<<"$text"; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "the question's text cannot be selected ('$text')"
        sleep 0.2
        text=$(DISPLAY=":$display" timeout 5 xclip -selection primary -o 2>/dev/null || true)
    done
    shot changed-on-disk-question
    grep -qF "shop.mp was changed by another program since it was opened here." <<<"$text" &&
        grep -qF "shop.pum was changed by another program since it was opened here." <<<"$text" ||
        fail "B's question does not name the changed files: '$text'"
    answer_question alt+r
    wait_title "Vantrel - shop.mp"
    local saved
    saved=$("$tool" check --json "$dir/shop.pum") || fail "B's saved shop.pum does not read"
    grep -q '"From B"' <<<"$saved" || fail "B's save did not write its item"

    use_designer "$a_pid" "$a_main" "$out/designer-disk-a.log"
    wait_title "Vantrel - shop.mp*"         # B's save, found when A became active again
    shot changed-on-disk-a
    keys ctrl+q
    answer_question alt+d                   # "Save changes to the project?": Discard
    use_designer "$b_pid" "$b_main" "$out/designer-disk-b.log"
    keys ctrl+q                             # nothing unsaved: B ends at once
    for pid in "$a_pid" "$b_pid"; do
        deadline=$(( $(date +%s) + 10 ))
        while kill -0 "$pid" 2>/dev/null; do
            [ "$(date +%s)" -ge "$deadline" ] && fail "a designer on shop.mp did not end"
            sleep 0.1
        done
        wait "$pid" 2>/dev/null || true
    done
    extra_pids=""
    saved=$("$tool" check --json "$dir/shop.pum") || fail "shop.pum does not read after A ended"
    if grep -q '"From A"' <<<"$saved"; then fail "A's Discard wrote its item after all"; fi
    use_designer "$saved_pid" "$saved_main" "$saved_log"
}

# A screen reader reads the preview: in a designer of its own (its own settings) on a session bus
# of its own with the accessibility bridge on, F5 pops up a test menu and the keys go down to its
# submenu and open it; read_popup_menus.py, listening through AT-SPI as a reader does, must report
# both levels' items with their names, shortcuts and states. Skipped, saying why, when the bus
# or the Python bindings are not there.
sequence_screen_reader() {
    step "a screen reader reads the preview (AT-SPI)"
    local home="$work/home-reader" log="$out/designer-reader.log" report="$out/screen-reader.txt"
    local saved_pid=$app_pid saved_main=$main saved_log=$app_log address="" pid reader_main reader_pid deadline
    if ! command -v dbus-run-session >/dev/null; then
        echo "SKIP: the screen reader's check: no dbus-run-session (package dbus)"
        return 0
    fi
    if ! "$python" -c 'import pyatspi' 2>/dev/null; then
        echo "SKIP: the screen reader's check: no AT-SPI bindings (package python3-pyatspi)"
        return 0
    fi
    mkdir -p "$home"
    "$tool" build - -o "$work/reader.pum" <<'MENU' || fail "vantrel-tool build could not make the reader's menu"
object TPopupMenu
  object TMenuItem
    Caption = "&Open\tCtrl+O"
    Default = True
  end
  object TMenuItem
    Caption = "-"
  end
  object TMenuItem
    Caption = "Hidden"
    Visible = False
  end
  object TMenuItem
    Caption = "Disabled"
    Enabled = False
  end
  object TMenuItem
    Caption = "Fish && Chips"
    Checked = True
  end
  object TMenuItem
    Caption = "&More"
    object TMenuItem
      Caption = "Inner\x07F9"
    end
  end
end
MENU
    # The bus lives as long as its placeholder child, whose process id ends it.
    dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.tmp" && echo $$ >"$1.pid" && mv "$1.tmp" "$1" && exec sleep 600' \
        sh "$work/reader-bus" >"$work/reader-bus.log" 2>&1 &
    deadline=$(( $(date +%s) + 10 ))
    while [ ! -s "$work/reader-bus" ]; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "SKIP: the screen reader's check: the session bus did not start ($(head -c 300 "$work/reader-bus.log"))"
            return 0
        fi
        sleep 0.1
    done
    address=$(cat "$work/reader-bus")
    reader_bus_pid=$(cat "$work/reader-bus.pid")
    (
        cd "$work"
        exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
            DBUS_SESSION_BUS_ADDRESS="$address" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
            HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
            XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
            XDG_RUNTIME_DIR="$work/runtime" "$app" "$work/reader.pum"
    ) >"$log" 2>&1 &
    pid=$!
    second_pid=$pid # ended by the cleanup if a step fails
    reader_main=$(wait_window_of "$pid" "Vantrel - Custom menu") || { app_log=$log; fail "the designer's window did not appear"; }
    sleep 0.5 # placed by the window manager
    use_designer "$pid" "$reader_main" "$log"

    rm -f "$work/reader-ready"
    DBUS_SESSION_BUS_ADDRESS="$address" DISPLAY=":$display" timeout 60 \
        "$python" "$VANTREL_WINDOW_TESTS/read_popup_menus.py" 2 "$work/reader-ready" 50 "$pid" >"$report" 2>"$work/reader.err" &
    reader_pid=$!
    # Ready once it listens and the designer has joined the accessibility bus.
    deadline=$(( $(date +%s) + 40 ))
    while [ ! -e "$work/reader-ready" ]; do
        kill -0 "$reader_pid" 2>/dev/null || { cat "$work/reader.err"; fail "the screen reader's script ended before it listened"; }
        [ "$(date +%s)" -ge "$deadline" ] && fail "the designer did not join the accessibility bus, or the screen reader's script did not listen"
        sleep 0.1
    done
    keys F5
    wait_popups 1 >/dev/null || fail "F5 popped no preview up"
    # Open, Disabled, Fish & Chips, More (the separator is passed over, Hidden is not shown),
    # then into More's submenu.
    keys_now Down Down Down Down Right
    wait_popups 2 >/dev/null || fail "Right opened no submenu in the preview"
    shot screen-reader
    wait "$reader_pid" || { cat "$work/reader.err"; fail "the screen reader did not meet both levels of the preview"; }
    echo "   what the screen reader reports:"
    sed 's/^/     /' "$report"
    diff -u - "$report" <<'REPORT' || fail "the screen reader's report differs from the menu"
menu 1
  menu item "Open" shortcut "Ctrl+O" (default)
  separator "" ()
  menu item "Disabled" (disabled)
  menu item "Fish & Chips" (checked)
  menu item "More" (has submenu, expanded, focused)
menu 2
  menu item "Inner" shortcut "F9" (focused)
REPORT
    keys_now Escape Escape                  # the submenu, then the preview
    wait_no_popups "Escape did not close the preview"

    keys ctrl+q                             # a loaded menu file: nothing unsaved
    deadline=$(( $(date +%s) + 10 ))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$(date +%s)" -ge "$deadline" ] && fail "Ctrl+Q did not close the designer"
        sleep 0.1
    done
    wait "$pid" 2>/dev/null || true
    second_pid=""
    kill "$reader_bus_pid" 2>/dev/null || true
    reader_bus_pid=""
    use_designer "$saved_pid" "$saved_main" "$saved_log"
}

# The design that sequence_basic saves, as the files shop.mp and shop.pum of this run.
copy_shop() {
    cp "$VANTREL_WINDOW_TESTS/data/shop.mp" "$VANTREL_WINDOW_TESTS/data/shop.pum" "$work/"
}

# The same design loaded with Load project, as sequence_basic leaves the designer.
load_shop() {
    copy_shop
    keys ctrl+o
    answer "Load project" "$work/shop.mp"
    wait_title "Vantrel - shop.mp"
}

# The main window grows to 900 x 700: the outline takes the room (its highlighted row reaches past
# its smallest width), and Save project writes the same bytes as before.
sequence_resize() {
    step "resize: the outline grows, the saved project stays the same"
    local X Y WIDTH HEIGHT right deadline
    save_project_as before
    click "$(row_x 0)" "$(row_y 0)"
    x windowmove --sync "$main" 0 0 2>/dev/null || true
    x windowsize --sync "$main" 900 700 2>/dev/null || true
    deadline=$(( $(date +%s) + 10 ))
    while :; do
        client_geometry "$main"
        [ "$WIDTH" -ge 800 ] && break
        [ "$(date +%s)" -ge "$deadline" ] && fail "the window stays $WIDTH pixels wide after resizing to 900"
        sleep 0.2
    done
    win_x=$X win_y=$Y
    sleep 0.5
    shot resized
    right=$("$python" - "$out/resized.png" $((win_x + tree_x)) $((win_y + client_top + row0_client)) <<'EOF'
import sys
from PIL import Image
path, left, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
image = Image.open(path).convert("RGB")
right = left
for x in range(left, image.width):
    r, g, b = image.getpixel((x, y))
    if b > 150 and b - r > 80:
        right = x
print(right - left)
EOF
)
    [ "$right" -gt $((tree_w + 100)) ] || fail "the outline's selected row ends $right pixels from its left edge after the resize"
    save_project_as after
    same_bytes "$work/before.mp" "Save project after the resize" "$work/after.mp"
    same_bytes "$work/before.pum" "Save menu after the resize" "$work/after.pum"
}

# Ctrl+L opens the live view; an item added in the main window shows in it at once (its picture
# changes), and Ins reaches the main window from the view.
sequence_live_view() {
    step "live view: opens with Ctrl+L and follows an added item"
    local view before after
    click "$(row_x 0)" "$(row_y 0)"         # the root
    keys Insert
    answer "Enter item caption" "First"
    keys ctrl+l
    view=$(wait_window "Live view") || fail "Ctrl+L opened no live view"
    sleep 0.5
    before=$(view_picture "$view" before)
    click "$(row_x 0)" "$(row_y 0)"         # the root again: the new item goes below it
    keys Insert
    answer "Enter item caption" "Second"
    sleep 0.5
    after=$(view_picture "$view" after)
    [ "$before" != "$after" ] || fail "the live view did not change after adding an item"
    # The view has the keyboard: Ins adds to the selected node as in the outline.
    x windowactivate --sync "$view" 2>/dev/null || true
    keys Insert
    answer "Enter item caption" "Third"
    sleep 0.5
    [ "$(view_picture "$view" third)" != "$after" ] || fail "Ins in the live view added nothing that it shows"
    saved_field_after_save "Third"
}

# A checksum of the pixels of window $1 on the screen, kept as the screenshot $2.
view_picture() {
    local X Y WIDTH HEIGHT
    client_geometry "$1"
    shot "live-$2"
    "$python" - "$out/live-$2.png" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'EOF'
import hashlib, sys
from PIL import Image
path, left, top, width, height = sys.argv[1], *map(int, sys.argv[2:])
image = Image.open(path).convert("RGB").crop((left, top, left + width, top + height))
print(hashlib.sha1(image.tobytes()).hexdigest())
EOF
}

# Saves the project and checks that its outline holds a node captioned $1.
saved_field_after_save() {
    x windowactivate --sync "$main" 2>/dev/null || true
    save_project_as live
    [ "$(saved_field "$work/live.mp" "'\"$1\"' in json.dumps(r['nodes'])")" = True ] ||
        fail "the saved outline has no node '$1'"
}

# What the sequence $1 expects when it starts: the functions to run before it, in its designer.
# A sequence not named here starts with the designer as it opens (a new project, nothing unsaved).
needs() {
    case $1 in
        root_marker | alignment | dialogs) echo load_shop ;;
        unsaved_question | failed_load_keeps_project | replace_asks_once) echo load_shop sequence_alignment ;;
        two_designers) echo copy_shop ;;
        resize) echo load_shop ;;
    esac
}

# ---------------------------------------------------------------------------------------------
# The sequence to run: the function sequence_NAME, or NAME itself.
if declare -F "sequence_$sequence" >/dev/null; then
    run=sequence_$sequence
elif declare -F "$sequence" >/dev/null; then
    run=$sequence
else
    echo "no window test sequence '$sequence'" >&2
    exit 2
fi

# ---------------------------------------------------------------------------------------------
step "virtual X server and window manager"
# shellcheck source=../../scripts/virtual_display.sh
source "$VANTREL_WINDOW_TESTS/../../scripts/virtual_display.sh"
start_virtual_display "$work" || fail "no virtual X server with a window manager could be started"
echo "display :$display"

step "designer"
"$convert" -size 16x12 xc:'#cc2020' -type TrueColor BMP3:"$work/red.bmp"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# Starts a designer in the background with its output in the file $1 and sets launched_pid. Its
# settings, recent files and caches go to folders of this run, never to the user's.
launch_designer() {
    (
        cd "$work"
        exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
            HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
            XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state" \
            XDG_RUNTIME_DIR="$work/runtime" "$app"
    ) >"$1" 2>&1 &
    launched_pid=$!
}

# The client's own position of window $1: the window manager's frame shifts what
# getwindowgeometry reports. Sets X, Y, WIDTH and HEIGHT.
client_geometry() {
    eval "$(DISPLAY=":$display" xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ {print "X=" $2+0} /Absolute upper-left Y/ {print "Y=" $2+0}
        /^ *Width/ {print "WIDTH=" $2+0} /^ *Height/ {print "HEIGHT=" $2+0}')"
}

launch_designer "$app_log"
app_pid=$launched_pid first_pid=$launched_pid
main=$(wait_window "Vantrel - New project" 20) || fail "the main window did not appear"
sleep 0.5 # placed by the window manager
client_geometry "$main"
win_x=$X win_y=$Y
# The layout's client area lies below the menu bar.
client_top=$(( HEIGHT - 353 ))
[ "$WIDTH" -eq 385 ] || fail "the window is $WIDTH pixels wide, expected 385"
[ "$client_top" -ge 0 ] && [ "$client_top" -le 60 ] || fail "unexpected window height $HEIGHT"
echo "main window $main at $win_x,$win_y, ${WIDTH}x$HEIGHT, client area from y=$client_top"
# The outline: GroupBox2 at 8,0 and TreeView1 at 8,40 inside it.
tree_x=16 tree_y=40 tree_w=161 tree_h=297
shot start

# The outline's row height, from the highlight of the selected root "Menu...", the first row.
click "$(row_x 0)" $((tree_y + 9))
read -r sel_top sel_bottom < <(selected_row) || fail "cannot find the selected row"
row_h=$(( sel_bottom - sel_top + 1 ))
[ "$row_h" -ge 10 ] && [ "$row_h" -le 40 ] || fail "implausible row height $row_h"
row0_client=$(( (sel_top + sel_bottom) / 2 - win_y - client_top ))
echo "outline rows are $row_h pixels high"

# Property panel (GroupBox3 at 192,72): check boxes, caption field, bitmap button, break box.
panel_x=192 panel_y=72
checked_box="$((panel_x + 96 + 30)) $((panel_y + 120 + 8))"
enabled_box="$((panel_x + 8 + 30)) $((panel_y + 120 + 8))"
radio_box="$((panel_x + 8 + 30)) $((panel_y + 136 + 8))"
caption_field="$((panel_x + 8 + 80)) $((panel_y + 40 + 10))"
open_bitmap="$((panel_x + 6 + 40)) $((panel_y + 80 + 8))"
break_box="$((panel_x + 8 + 80)) $((panel_y + 176 + 10))"
align_box="$((192 + 8 + 80)) $((0 + 40 + 10))"

kill -0 "$app_pid" 2>/dev/null || fail "the designer ended on its own"
for prerequisite in $(needs "$sequence"); do
    "$prerequisite"
done
"$run"
if [ -n "$app_pid" ]; then
    kill -0 "$app_pid" 2>/dev/null || fail "the designer ended on its own"
fi
echo "window sequence $sequence passed in $(( $(date +%s) - started )) s; screenshots in $out"
