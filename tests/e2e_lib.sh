# Helpers for the tests that play the real program in a real window: an X server of the test's
# own, the game's window, captures of it and colour checks against the game's own headless
# pictures, and a sound server of the test's own. Sourced by the window tests.
#
# The caller starts with `window_test_setup GAME NAME`.

# The common start: `game`, a scratch folder `work`, the captures' folder `out`
# (test-output/NAME beside the game, emptied), a cleanup on exit of the game (`game_pid`), the X
# server (`xvfb_pid`) and the scratch folder, SDL's X11 window without a sound device, and
# `started` for the elapsed time.
window_test_setup() {
    game="$(realpath "$1")"
    work=$(mktemp -d)
    # A run on another renderer than the default keeps its captures apart.
    out="$(dirname "$game")/test-output/$2${SDL_RENDER_DRIVER:+-$SDL_RENDER_DRIVER}"
    rm -rf "$out" && mkdir -p "$out"
    xvfb_pid="" game_pid="" sound_server="" recorder_pid=""
    trap window_test_cleanup EXIT
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    started=$SECONDS
}

window_test_cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$recorder_pid" ]; then kill "$recorder_pid" 2>/dev/null || true; fi
    if [ -n "$sound_server" ]; then stop_sound_server; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step() { echo "[$(date +%T)] $*"; }

# Starts Xvfb on a display number it picks itself (-displayfd), WxH, and exports DISPLAY.
# -noreset: the server stays as it is when its last client leaves (the check below, a game that
# ended) instead of starting over while the next game connects.
# Sets xvfb_pid; the caller's cleanup kills it by that id.
start_xvfb() {
    local size="$1"
    # Emptied here, not by the background job's redirection: a test that starts a second server
    # would otherwise read the first one's number before the job gets to empty it.
    : >"$work/display"
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb gave no display number"
    export DISPLAY=":$(tr -d '\n' <"$work/display")"
    step "X server $xvfb_pid on $DISPLAY"
    for _ in $(seq 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the X server on $DISPLAY does not answer"
}

# Starts a PulseAudio server of the test's own, as a desktop player has one, with a null sink
# `game` (its monitor, game.monitor, is what reached the server) as the default, and points
# every client the test starts at it: HOME and XDG_RUNTIME_DIR are a fresh folder (the server
# keeps its socket, cookie and pid file there), PULSE_SERVER its socket. It runs as root too
# (it warns that it is not meant to); -n: no default.pa, only the modules named here. Sets
# sound_server (its pid); the caller's cleanup stops it.
start_sound_server() {
    local home="$work/sound-server"
    mkdir -p "$home" && chmod 700 "$home"
    export HOME="$home" XDG_RUNTIME_DIR="$home" PULSE_SERVER="unix:$home/pulse/native"
    unset PULSE_SINK PULSE_SOURCE PULSE_LATENCY_MSEC
    # No display for it: with none, it starts no D-Bus daemon of its own that would outlive it.
    env -u DISPLAY pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
        --log-target=file:"$work/pulse.log" --load="module-null-sink sink_name=game" \
        --load=module-native-protocol-unix 2>"$work/pulse.err" ||
        fail "pulseaudio did not start: $(cat "$work/pulse.err" "$work/pulse.log" 2>/dev/null)"
    sound_server=$(cat "$home/pulse/pid") || fail "pulseaudio left no pid file"
    wait_for 10 pactl info >/dev/null 2>&1 ||
        fail "pulseaudio does not answer: $(cat "$work/pulse.log")"
    step "sound server $sound_server: $(pactl list short sinks | cut -f2,4 | tr '\t' ' ')"
}

# Asks the server to end and waits until it has (it is no child of the test's to wait for).
stop_sound_server() {
    pulseaudio -k 2>/dev/null || kill "$sound_server" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$sound_server" 2>/dev/null || break
        sleep 0.1
    done
    sound_server=""
}

# Records what reaches the sink `game` as a WAV file in the server's own format, until
# stop_recording; returns once the server feeds the recording, so nothing played after is missed.
start_recording() {
    parec -d game.monitor --file-format=wav "$1" 2>"$work/parec.log" &
    recorder_pid=$!
    wait_for 10 recording || fail "parec did not start recording: $(cat "$work/parec.log")"
}
recording() { [ -n "$(pactl list short source-outputs 2>/dev/null)" ]; }

# Ends the recording; parec completes the WAV header as it quits.
stop_recording() {
    kill -INT "$recorder_pid" 2>/dev/null || true
    local code=0
    wait "$recorder_pid" || code=$?
    recorder_pid=""
    [ "$code" -eq 0 ] || fail "parec ended with $code: $(cat "$work/parec.log")"
}

# Polls `$@` every 0.1 s until it succeeds or `timeout` seconds have passed.
wait_for() {
    local timeout="$1"
    shift
    local end=$((SECONDS + timeout))
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# Sets wid to the id of the game's window, once it is mapped; the game's process id and the
# file with its output tell why when it does not come.
game_window() {
    local pid="$1" output="$2"
    wid=""
    for _ in $(seq 300); do
        wid=$(xdotool search --onlyvisible --name '^Underrun$' 2>/dev/null | head -1) || true
        [ -n "$wid" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            local code=0
            wait "$pid" || code=$?
            fail "the game ended with $code before its window came on $DISPLAY (X server" \
                "$(xdotool getdisplaygeometry >/dev/null 2>&1 && echo answers || echo silent)," \
                "sockets: $(ls /tmp/.X11-unix | tr '\n' ' ')): $(cat "$output")"
        fi
        sleep 0.1
    done
    [ -n "$wid" ] || fail "the game's window did not appear on $DISPLAY: $(cat "$output");" \
        "windows there: $(xdotool search --name '.*' getwindowname %@ 2>&1 | tr '\n' ' ')"
}

# Saves what the X server shows in the window as $out/NAME.png.
capture() {
    import -window "$wid" "$out/$1.png" 2>/dev/null || fail "cannot capture the window for $1"
}

# The rectangle "x y w h" (whole window pixels) of the active control whose path ends with
# PATH in a --report file; empty when there is none.
control_rect() {
    jq -r --arg p "$2" '.controls[] | select(.path == $p or (.path | endswith("/" + $p)))
        | "\(.x | round) \(.y | round) \(.w | round) \(.h | round)"' "$1" | head -1
}

# Mean colour "r g b" (0 to 255) of a rectangle of a picture.
mean_colour() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -resize '1x1!' \
        -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}

# Whether a rectangle of two pictures has the same mean colour, within `tolerance` per channel.
same_colour() {
    local a b tolerance="$7"
    a=$(mean_colour "$1" "$3" "$4" "$5" "$6") || return 1
    b=$(mean_colour "$2" "$3" "$4" "$5" "$6") || return 1
    read -r ar ag ab <<<"$a"
    read -r br bg bb <<<"$b"
    local d
    for d in $((ar - br)) $((ag - bg)) $((ab - bb)); do
        [ "${d#-}" -le "$tolerance" ] || return 1
    done
}

# A small copy of a picture for comparing whole frames: the layout shows, the details do not.
thumbnail() {
    convert "$1" -resize '32x18!' "$2"
}

# Of the pictures given after the first, the one nearest to the first (root mean square
# difference of their thumbnails); prints its position in the list, from 1.
nearest() {
    local shot="$1" best="" bestAt=0 i=0 d
    shift
    thumbnail "$shot" "$work/nearest.png"
    for ref in "$@"; do
        i=$((i + 1))
        d=$(compare -metric RMSE "$work/nearest.png" "$ref" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
        if [ -z "$best" ] || awk -v a="$d" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$d"
            bestAt=$i
        fi
    done
    echo "$bestAt"
}

# Clicks the window at a point with the left mouse button.
click_at() {
    xdotool mousemove --window "$wid" "$1" "$2" click 1
}

# Clicks the centre of a rectangle "x y w h".
click_rect() {
    local x y w h
    read -r x y w h <<<"$1"
    click_at $((x + w / 2)) $((y + h / 2))
}
