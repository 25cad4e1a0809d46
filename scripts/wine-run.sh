#!/usr/bin/env bash
# Runs a Windows executable under wine64 in a quiet, self-contained prefix.
# The prefix lives in the build folder (WINEPREFIX may be set to override it).
# Without a display the program runs under its own Xvfb.
set -uo pipefail
exe=$1
build=${TRIVANE_BUILD_DIR:-$(cd "$(dirname "$exe")" && pwd)}
while [ ! -f "$build/CMakeCache.txt" ] && [ "$build" != / ]; do build=$(dirname "$build"); done
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export HOME=${TRIVANE_WINE_HOME:-$build/winehome}
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=;winemenubuilder.exe=d"
mkdir -p "$HOME"
# Wine's own background processes (services, explorer) start with the first
# program of a session and inherit its output. Writing to a file rather than to
# the caller's pipe keeps them from holding that pipe open after the program
# ends (ctest would wait for it until its time-out).
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@" >"$out" 2>&1 </dev/null
else
    wine "$@" >"$out" 2>&1 </dev/null
fi
rc=$?
cat "$out"
exit $rc
