# A virtual X server with a small window manager (openbox), for the scripts that run the designer
# in a real window. Sourced; defines start_virtual_display.
#
# start_virtual_display WORK_FOLDER
#   Starts Xvfb (1024 x 768, no TCP) on a free display and openbox on it, and returns once a
#   client can connect and the window manager has announced itself. Sets display, xvfb_pid and
#   wm_pid; the caller stops both processes. A start that fails (a server that cannot be reached,
#   a window manager that cannot open the display) is tried again on a fresh server, up to three
#   times, each time with both logs shown. Such a start was seen in about one of twenty
#   sequences in full runs (openbox could not open the display a moment after a client had
#   reached it), and the second try started.
#   Returns 1 when every try failed.

# Waits up to $2 tenths of a second for the command $1 (a function or program) to succeed while
# the process $3 lives.
virtual_display_wait() {
    local i
    for ((i = 0; i < $2; i++)); do
        "$1" && return 0
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

virtual_display_reachable() { DISPLAY=":$display" xprop -root >/dev/null 2>&1; }
virtual_display_managed() {
    DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
virtual_display_numbered() { [ -s "$virtual_display_work/display" ]; }

virtual_display_stop() {
    local pid
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    wm_pid="" xvfb_pid="" display=""
}

start_virtual_display() {
    virtual_display_work=$1
    local try problem
    for try in 1 2 3; do
        rm -f "$virtual_display_work/display"
        # -noreset: by default the server resets when its last client leaves, and the checks
        # below come and go as clients while the window manager is on its way.
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
            3>"$virtual_display_work/display" 2>"$virtual_display_work/xvfb.log" &
        xvfb_pid=$!
        display=""
        problem=""
        if ! virtual_display_wait virtual_display_numbered 100 "$xvfb_pid"; then
            problem="Xvfb named no display"
        else
            display=$(tr -d '[:space:]' <"$virtual_display_work/display")
            if ! virtual_display_wait virtual_display_reachable 100 "$xvfb_pid"; then
                problem="display :$display cannot be reached"
            else
                DISPLAY=":$display" openbox --sm-disable >"$virtual_display_work/openbox.log" 2>&1 &
                wm_pid=$!
                virtual_display_wait virtual_display_managed 100 "$wm_pid" ||
                    problem="openbox did not start on display :$display"
            fi
        fi
        [ -z "$problem" ] && return 0
        echo "virtual display, try $try of 3: $problem" >&2
        sed 's/^/  Xvfb: /' "$virtual_display_work/xvfb.log" >&2 2>/dev/null || true
        [ -s "$virtual_display_work/openbox.log" ] &&
            sed 's/^/  openbox: /' "$virtual_display_work/openbox.log" >&2
        rm -f "$virtual_display_work/openbox.log"
        virtual_display_stop
    done
    return 1
}
