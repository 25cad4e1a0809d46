#!/usr/bin/env bash
# Creates the build folder's Wine prefix once, before tests run in parallel
# (two first starts at the same time would race to create it).
set -euo pipefail
build=$1
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export HOME=$build/winehome
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=;winemenubuilder.exe=d"
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    # A crashing test must end, not wait on Wine's crash dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
    wineserver -w || true
fi
test -f "$WINEPREFIX/system.reg"
# Keep the Wine server up between the many short test processes.
wineserver -p 60 </dev/null >/dev/null 2>&1 || true
