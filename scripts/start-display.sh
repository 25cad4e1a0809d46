#!/usr/bin/env bash
# Prints a DISPLAY to use: the current one, or a new Xvfb server started in the
# background (its pid goes to the file named by the first argument).
set -euo pipefail
pidfile=$1
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "$DISPLAY"
    exit 0
fi
for n in $(seq 90 130); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq 50); do
        DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && { echo ":$n"; exit 0; }
        sleep 0.1
    done
    kill "$(cat "$pidfile")" 2>/dev/null || true
done
echo "no display could be started" >&2
exit 1
