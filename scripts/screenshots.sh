#!/usr/bin/env bash
# Makes the user's guide's pictures from the real program: the main window with a design, its
# item panel, the preview with a submenu open and the check window. The designer runs in a
# virtual X server with a small window manager (openbox), so that its windows have their frames;
# the menu pictures are drawn by `vantrel-tool render --open`. Each picture is checked to be
# there and not blank (a drawn window has many colours).
#
# usage: scripts/screenshots.sh VANTREL VANTREL_TOOL OUTPUT_FOLDER
#   e.g. scripts/screenshots.sh build/vantrel build/vantrel-tool docs/images
set -euo pipefail

app=$(realpath "$1")
tool=$(realpath "$2")
out=$3
python=/usr/bin/python3        # Debian's; another python3 may come first on PATH
convert=convert-im6.q16        # ImageMagick's real binary; `convert` may be a stand-in

mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d /tmp/vantrel-shots.XXXXXX)
xvfb_pid="" wm_pid="" app_pid="" display=""

cleanup() {
    local pid
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/designer.log" ] && tail -n 20 "$work/designer.log" | sed 's/^/  designer: /' >&2
    exit 1
}

x() { DISPLAY=":$display" xdotool "$@"; }

# The visible window of the designer whose whole title is $1, waiting up to 20 seconds.
wait_window() {
    local deadline=$(( $(date +%s) + 20 )) id
    while :; do
        id=$(x search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

# Fails unless the picture $1 is there and shows more than a blank area.
check_picture() {
    local colours
    [ -s "$1" ] || fail "no picture $1"
    colours=$("$convert" "$1" -format %k info:) || fail "$1 is no picture"
    [ "$colours" -ge 8 ] || fail "$1 is blank ($colours colours)"
    echo "$(basename "$1"): $("$convert" "$1" -format '%wx%h' info:), $colours colours"
}

# --- The design: a tray menu whose "&Options..." clashes with "&Open" (a finding to show). ---
"$tool" build - -o "$work/tray.pum" <<'MENU' || fail "vantrel-tool build could not make tray.pum"
object TPopupMenu
  object TMenuItem
    Caption = "&Open\tCtrl+O"
    Default = True
  end
  object TMenuItem
    Caption = "&Recent"
    object TMenuItem
      Caption = "Report.txt"
    end
    object TMenuItem
      Caption = "Notes.txt"
    end
    object TMenuItem
      Caption = "Budget.csv"
    end
  end
  object TMenuItem
    Caption = "-"
  end
  object TMenuItem
    Caption = "&Always on top"
    Checked = True
  end
  object TMenuItem
    Caption = "&Options..."
  end
  object TMenuItem
    Caption = "-"
  end
  object TMenuItem
    Caption = "E&xit"
  end
end
MENU
# The project's outline: the same captions below the root marker, as the outline's stream of
# nodes (per node: a size, four indexes, data, the child count and the caption).
items_data=$("$python" - <<'OUTLINE'
import struct
def node(caption, children=()):
    text = caption.encode("cp1252")
    head = struct.pack("<iiiiiii", 4 * 6 + 1 + len(text), 0, 0, -1, -1, 0, len(children))
    return head + bytes([len(text)]) + text + b"".join(node(*c) for c in children)
tree = ("Menu...", [("&Open\tCtrl+O",), ("&Recent", [("Report.txt",), ("Notes.txt",), ("Budget.csv",)]), ("-",),
                    ("&Always on top",), ("&Options...",), ("-",), ("E&xit",)])
print((struct.pack("<i", 1) + node(*tree)).hex().upper())
OUTLINE
)
"$tool" build - -o "$work/tray.mp" <<PROJECT || fail "vantrel-tool build could not make tray.mp"
object TreeView1: TTreeView
  Left = 8
  Top = 40
  Width = 161
  Height = 297
  DragMode = dmAutomatic
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = "MS Sans Serif"
  Font.Style = []
  HideSelection = False
  Indent = 19
  Items.Data = {$items_data}
  ParentFont = False
  PopupMenu = MainForm.LV_Menu
  ReadOnly = True
  TabOrder = 0
end
PROJECT

# --- The preview with a submenu open, as the tool draws it. ---
"$tool" render "$work/tray.pum" --open "&Recent=>Notes.txt" -o "$out/preview-submenu.png" ||
    fail "vantrel-tool render could not draw the preview"

# --- The designer's windows. ---
# shellcheck source=virtual_display.sh
source "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work" || fail "no virtual X server with a window manager could be started"

mkdir -p "$work/home"
(
    cd "$work"
    exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
        HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
        XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state" \
        XDG_RUNTIME_DIR="$work/runtime" "$app" "$work/tray.mp"
) >"$work/designer.log" 2>&1 &
app_pid=$!
main=$(wait_window "Vantrel - tray.mp") || fail "the designer's window did not appear"
sleep 0.5
x windowactivate --sync "$main" 2>/dev/null || true

# The client area lies below the menu bar: the window's height less the layout's 353.
eval "$(DISPLAY=":$display" xwininfo -id "$main" | awk -F: '
    /Absolute upper-left X/ {printf "win_x=%d\n", $2}
    /Absolute upper-left Y/ {printf "win_y=%d\n", $2}
    /Height/ {printf "win_h=%d\n", $2}')"
client_top=$(( win_h - 353 ))

# "&Always on top" selected: the outline's root row, then four rows down past Open, Recent and
# the separator.
x mousemove --sync $((win_x + 8 + 30)) $((win_y + client_top + 40 + 9))
x click 1
sleep 0.3
x key --delay 80 Down Down Down Down
sleep 0.5
DISPLAY=":$display" import -frame -window "$main" "$out/main-window.png"
# The panel: "Item properties" at 192,72 of the client area, 185 x 209.
DISPLAY=":$display" import -window "$main" "$work/client.png"
"$convert" "$work/client.png" -crop "185x209+192+$((client_top + 72))" +repage "$out/panel.png"

# Tree > "Check design...".
x key alt+t
sleep 0.3
x key c
check=$(wait_window "Check design") || fail "the check window did not appear"
sleep 0.8 # its findings come after a short delay
DISPLAY=":$display" import -frame -window "$check" "$out/check-window.png"

for picture in main-window panel preview-submenu check-window; do
    check_picture "$out/$picture.png"
done
