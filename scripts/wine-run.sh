#!/usr/bin/env bash
# Runs a Windows executable under wine64 in a quiet, self-contained prefix.
# The prefix lives in the build folder (WINEPREFIX may be set to override it).
# Without a display the program runs under its own Xvfb.
set -euo pipefail
exe=$1
build=${TRIVANE_BUILD_DIR:-$(cd "$(dirname "$exe")" && pwd)}
while [ ! -f "$build/CMakeCache.txt" ] && [ "$build" != / ]; do build=$(dirname "$build"); done
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export HOME=${TRIVANE_WINE_HOME:-$build/winehome}
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=;winemenubuilder.exe=d"
mkdir -p "$HOME"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
fi
exec wine "$@"
