# Sourced by the end-to-end tests: a private X server for this test, stopped on exit, with a
# screen of 1280 x 900 unless PALVANE_XVFB_SCREEN says otherwise (WIDTHxHEIGHTxDEPTH).
# The server picks a free display itself; start-ups take turns under a lock shared by all tests,
# so that two servers never weigh up the same display's lock file at once. Without -noreset a
# server resets when its last client leaves (the check below is one), and a program connecting
# during that reset is turned away. A server is only taken once it answers on its display while
# its own process is alive; on a loaded machine it can be slow to come up, and is started again.
start_x_server() {
    local display_file attempt lock_fd
    exec {lock_fd}>"${TMPDIR:-/tmp}/palvane-e2e-xvfb.lock"
    flock "$lock_fd"
    for attempt in 1 2 3; do
        display_file=$(mktemp)
        Xvfb -displayfd 3 -screen 0 "${PALVANE_XVFB_SCREEN:-1280x900x24}" -nolisten tcp -noreset 3>"$display_file" \
            {lock_fd}>&- >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 400); do [ -s "$display_file" ] && break; sleep 0.05; done
        DISPLAY=":$(head -n 1 "$display_file")"
        export DISPLAY
        rm -f "$display_file"
        for _ in $(seq 200); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if xdpyinfo >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null; then
                flock -u "$lock_fd"
                exec {lock_fd}>&-
                return 0
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        echo "the private X server did not come up (attempt $attempt)" >&2
    done
    flock -u "$lock_fd"
    exec {lock_fd}>&-
    return 1
}
start_x_server || exit 1
own_runtime_dir=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    own_runtime_dir=$(mktemp -d)
    export XDG_RUNTIME_DIR=$own_runtime_dir
fi
unset QT_QPA_PLATFORM
app_pid=""
cleanup() {
    # KILL, not TERM: on TERM the program keeps unsaved changes in NAME.save, and a test that is
    # over leaves nothing behind.
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "$own_runtime_dir" ] && rm -rf "$own_runtime_dir"
}
trap cleanup EXIT

# Prints the id of the visible window with this exact name once it appears.
wait_for_window() {
    local name=$1 seconds=${2:-15} id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    echo "no window named '$name' within $seconds s" >&2
    return 1
}

# Waits for the program to end; its exit status is left in app_status.
app_status=""
wait_for_exit() {
    local seconds=${1:-10}
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid"; app_status=$?; app_pid=""; return 0
        fi
        sleep 0.1
    done
    echo "the program did not end within $seconds s" >&2
    return 1
}

# Waits until the window has the keyboard focus: keys sent before then go to whatever the
# focus was, often the root window, and are lost.
wait_for_focus() {
    local id=$1 seconds=${2:-15}
    for _ in $(seq $((seconds * 10))); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
        sleep 0.1
    done
    echo "window $id did not get the keyboard focus within $seconds s" >&2
    return 1
}

# A digest of what the screen shows now.
screen_digest() {
    import -window root rgb:- 2>/dev/null | md5sum
}

# Waits until the screen shows what the program made of the input just sent: first until it
# differs from before (a digest taken before the input, when given; input that changes nothing
# on the screen waits changed_within seconds for it), then until it looks the same twice in a
# row. A screen that keeps changing (a blinking caret) is taken as it is after the deadline.
settle() {
    local before=${1:-} changed_within=${2:-2} seconds=${3:-15} now last="" deadline
    if [ -n "$before" ]; then
        deadline=$((SECONDS + changed_within))
        while [ "$SECONDS" -le "$deadline" ]; do
            now=$(screen_digest)
            [ "$now" != "$before" ] && { last=$now; break; }
        done
    fi
    deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -le "$deadline" ]; do
        now=$(screen_digest)
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.05
    done
    return 0
}

# Keys and text to the focused window, as a person presses and types them, each until the
# screen shows their effect.
keys() {
    local before
    before=$(screen_digest)
    xdotool key --clearmodifiers --delay 30 "$@"
    settle "$before"
}
text() {
    local before
    before=$(screen_digest)
    xdotool type --delay 30 "$1"
    settle "$before"
}

# A click into the grid's cells, at (100, 80) in dialog units of the dialog wid (321 x 210
# units), which gives the grid the focus; returns once the screen shows it.
click_grid() {
    local before X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    before=$(screen_digest)
    xdotool mousemove --window "$wid" $(( 100 * WIDTH / 321 )) $(( 80 * HEIGHT / 210 )) click 1
    settle "$before"
}

# Waits until a file holds exactly the expected bytes: a Save lands when the program gets to it,
# which on a loaded machine (other tests flushing files to disk) can take seconds.
wait_for_bytes() {
    local file=$1 expected=$2 seconds=${3:-15}
    for _ in $(seq $((seconds * 10))); do
        cmp -s "$file" "$expected" && return 0
        sleep 0.1
    done
    cmp "$file" "$expected"
    return 1
}

# Types a path into the file dialog titled title once it has opened, and presses Return; the
# dialog's window id is left in file_dialog.
file_dialog=""
type_into_file_dialog() {
    local title=$1 path=$2
    file_dialog=$(wait_for_window "$title") || return 1
    xdotool windowfocus --sync "$file_dialog" 2>/dev/null || true
    wait_for_focus "$file_dialog" || return 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 5 "$path"
    xdotool key Return
}

# On a loaded machine the name field's completion list can open late, over the typed path, and
# take the Return for itself, closing only the list: a person presses Return again. So does
# this, while the dialog still has the focus. For the waits after type_into_file_dialog, every
# two seconds.
press_return_again_if_kept() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$file_dialog" ] && xdotool key Return
}

# Types a path into the file dialog that has just opened and accepts it, waiting fifteen
# seconds, as the other waits, for it to close.
answer_file_dialog() {
    local title=$1 path=$2 tick
    type_into_file_dialog "$title" "$path" || return 1
    for tick in $(seq 150); do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
        [ $((tick % 20)) -eq 0 ] && press_return_again_if_kept
        sleep 0.1
    done
    [ -n "${artifacts:-}" ] && import -window root "$artifacts/$title-dialog-did-not-close.png" 2>/dev/null
    echo "the $title dialog did not close" >&2
    return 1
}

# Waits until the Load in the dialog wid is over: the display options are enabled once there is
# a buffer (the caption of Auto, at 274, 20 in dialog units, is dark) and no progress window is
# left. Keys sent while a progress window shows are refused, as by a disabled window.
wait_for_load_end() {
    local seconds=${1:-30} shot dark windows X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    shot=$(mktemp --suffix=.png)
    for _ in $(seq $((seconds * 5))); do
        import -window root "$shot" 2>/dev/null
        dark=$(convert "$shot" \
            -crop "$(( 34 * WIDTH / 321 ))x$(( 14 * HEIGHT / 210 ))+$(( 274 * WIDTH / 321 + X ))+$(( 20 * HEIGHT / 210 + Y ))" \
            -colorspace Gray -threshold 30% -format '%[fx:int(w*h*(1-mean))]' info: 2>/dev/null)
        windows=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)
        if [ "${dark:-0}" -gt 10 ] && [ "$windows" -le 1 ]; then
            rm -f "$shot"
            return 0
        fi
        sleep 0.2
    done
    # What the screen showed last, so that a failure says which of the two never came.
    local names
    names=$(for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        printf ' "%s"' "$(xdotool getwindowname "$w" 2>/dev/null)"
    done)
    if [ -n "${artifacts:-}" ]; then
        mv -f "$shot" "$artifacts/load-did-not-end.png"
    else
        rm -f "$shot"
    fi
    echo "the Load did not end within $seconds s (Auto's caption: ${dark:-0} dark pixels;" \
        "windows shown:${names:- none})" >&2
    return 1
}

# Starts the program, waits for its dialog (its window id is left in wid) and loads a file
# through the real Open dialog, as a person would with Alt+L, until the Load is over.
start_and_load() {
    local program=$1 path=$2
    "$program" &
    app_pid=$!
    wid=$(wait_for_window "Palvane Demo") || return 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || return 1
    xdotool key --clearmodifiers alt+l
    answer_file_dialog "Open" "$path" || return 1
    wait_for_load_end || return 1
    wait_for_focus "$wid" || return 1
    wait_for_load "$path" || return 1
    settle
}

# Waits until the program has let go of the file it loads. A large Load (or one in a slow build)
# shows its progress window, and keys sent to the dialog before it is over are refused.
wait_for_load() {
    local target seconds=${2:-120}
    target=$(readlink -f "$1")
    for _ in $(seq $((seconds * 10))); do
        find /proc/"$app_pid"/fd -maxdepth 1 -lname "$target" 2>/dev/null | grep -q . || return 0
        sleep 0.1
    done
    echo "the program still held $target open after $seconds s" >&2
    return 1
}
