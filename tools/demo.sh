#!/bin/sh
# Starts the local stand-in for the service with the demo world on free ports,
# runs the connection probe against it (sign-in, the demo contact list and a
# message that the echo account answers), then stops the stand-in.
#   tools/demo.sh BUILD_DIR
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
server=$build/tools/devserver/kiv-devserver
probe=$build/tools/probe/kiv-probe
for program in "$server" "$probe"; do
    [ -x "$program" ] || { echo "demo: $program is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kiv-demo.XXXXXX")
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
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

status=0
"$probe" --login demo@quorla.test --broker "$broker" --password-file "$work/password" \
    --send echo@quorla.test "Hello, echo!" --wait 3 --show-text || status=$?
echo "probe exit status: $status"
exit "$status"
