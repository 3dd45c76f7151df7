#!/bin/sh
# Starts the local stand-in for the service with the demo world on free ports,
# checks the connection with the probe, then opens the client signed in to
# the demo account with its live contact list. Without a display the client
# runs on a virtual one (Xvfb), saves a picture of the main window and ends.
#   tools/demo.sh BUILD_DIR
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
server=$build/tools/devserver/kiv-devserver
probe=$build/tools/probe/kiv-probe
client=$build/Source/app/kiv
for program in "$server" "$probe" "$client"; do
    [ -x "$program" ] || { echo "demo: $program is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kiv-demo.XXXXXX")
server_pid=
display_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null && wait "$display_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$server" --world resources/demo-world.json >"$work/ports" 2>"$work/server.log" &
server_pid=$!
tries=0
until [ -s "$work/ports" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ] || ! kill -0 "$server_pid" 2>/dev/null; then
        echo "demo: the stand-in did not start:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
ports=$(head -n 1 "$work/ports")
echo "stand-in: $ports"
broker=$(echo "$ports" | sed -n 's/.*broker=\([^ ]*\).*/\1/p')

# The demo account's password goes through a file readable only by us.
umask 077
printf '%s\n' demo-password >"$work/password"

"$probe" --login demo@quorla.test --broker "$broker" --password-file "$work/password" \
    --send echo@quorla.test "Hello, echo!" --wait 2 --show-text || {
    echo "demo: the probe could not sign in; see above" >&2
    exit 1
}

# The client keeps its settings in a profile of its own for this run.
profile="$work/profile"
set -- --data-root "$profile" --broker "$broker" --login demo@quorla.test \
    --password-file "$work/password"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: opening the client (close it to end the demo)"
    "$client" "$@"
    exit $?
fi

# No display: a virtual one, and a picture of the main window.
shots=$(cd "$build" && pwd)/screenshots
mkdir -p "$shots"
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>"$work/display.log" &
display_pid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
        echo "demo: Xvfb did not start:" >&2
        cat "$work/display.log" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
unset DBUS_SESSION_BUS_ADDRESS
echo "demo: no display; running the client on the virtual display $DISPLAY"
QT_QPA_PLATFORM=xcb timeout 60 "$client" "$@" --screenshot "$shots/demo-main-window.png"
echo "demo: the signed-in main window is in $shots/demo-main-window.png"
