#!/usr/bin/env bash
# Builds TrivaneTest.exe and starts it under Wine. With a desktop display the
# program opens there and this script waits until it is closed. Without one it
# runs on a virtual display, saves a screenshot of the main window and closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TRIVANE_BUILD:-$root/build}

bash "$root/scripts/install-deps.sh" run
# The optimised program without debug information: the .exe handed to users.
cmake -S "$root" -B "$build/release" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTRIVANE_WINDOWS_TESTS=OFF >/dev/null
cmake --build "$build/release" -j"$(nproc)" --target TrivaneTest
exe="$build/release/TrivaneTest.exe"

# The program's own Wine prefix, with a virtual desktop so that windows get
# their captions even without a window manager.
export WINEPREFIX="$build/run-prefix"
export WINEDEBUG=-all
export HOME="$build/run-home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=;winemenubuilder.exe=d"
mkdir -p "$HOME"

headless=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    headless=1
    export DISPLAY=$(bash "$root/scripts/start-display.sh" "$build/run-xvfb.pid")
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
    marlett=$(dpkg -L fonts-wine wine64 2>/dev/null | grep -i 'marlett.ttf$' | head -1 || true)
    [ -n "$marlett" ] && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/" || true
    wineserver -w
fi

if [ $headless -eq 0 ]; then
    echo "Starting $exe on $DISPLAY"
    exec wine "$exe"
fi

wine "$exe" &
pid=$!
sleep 12
shot="$build/screenshot.png"
import -window root "$shot"
echo "The main window is running on a virtual display; screenshot saved to $shot"
wineserver -k 2>/dev/null || true
wait $pid 2>/dev/null || true
kill "$(cat "$build/run-xvfb.pid")" 2>/dev/null || true
