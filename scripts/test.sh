#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
#  - native unit tests of the portable code under AddressSanitizer and UBSan;
#  - Windows tests of the real program code under Wine (with a virtual display);
#  - the benchmarks, built optimised and run once briefly to show they work;
#  - the fuzz targets of the file readers, for a bounded time.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TRIVANE_BUILD:-$root/build}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh" test || exit 1

passed=0
failed=0
status=0
count() {  # adds up the summary line of a ctest log
    local line
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
    if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
    local total bad
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}

echo "== native build and unit tests"
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
    cmake --build "$build/native" -j"$jobs" || exit 1
(cd "$build/native" && ctest -j"$jobs" --output-on-failure --timeout 300) 2>&1 | tee "$build/native.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count "$build/native.log"

echo "== Windows build and tests under Wine"
cmake -S "$root" -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$build/windows" -j"$jobs" || exit 1
display=$(bash "$root/scripts/start-display.sh" "$build/xvfb.pid") || exit 1
export DISPLAY=$display
bash "$root/scripts/wine-prefix.sh" "$build/windows"
# A test that fails is run once more: on a loaded machine Wine now and then
# fails to start or end a process. A failure that repeats fails the run.
(cd "$build/windows" && ctest -j"$jobs" --output-on-failure --timeout 600 --repeat until-pass:2) 2>&1 | tee "$build/windows.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count "$build/windows.log"
WINEPREFIX="$build/windows/wineprefix" wineserver -k 2>/dev/null || true
[ -f "$build/xvfb.pid" ] && kill "$(cat "$build/xvfb.pid")" 2>/dev/null && rm -f "$build/xvfb.pid"

echo "== the program as handed to users (optimised, no debug information)"
# Built the way the run command builds it; it must carry no debug sections and
# import no MinGW runtime DLL.
cmake -S "$root" -B "$build/release" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTRIVANE_WINDOWS_TESTS=OFF >/dev/null &&
    cmake --build "$build/release" -j"$jobs" --target TrivaneTest || exit 1
if x86_64-w64-mingw32-objdump -h "$build/release/TrivaneTest.exe" | grep -q '\.debug' ||
        x86_64-w64-mingw32-objdump -p "$build/release/TrivaneTest.exe" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
    echo "release program: carries debug information or needs a MinGW DLL"; failed=$((failed + 1)); status=1
else
    passed=$((passed + 1))
fi

echo "== benchmarks (optimised build, one short run each)"
cmake -S "$root" -B "$build/bench" -DCMAKE_BUILD_TYPE=Release -DTRIVANE_SANITIZE=OFF >/dev/null &&
    cmake --build "$build/bench" -j"$jobs" || exit 1
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    if "$b" --benchmark_min_time=0.01 >"$b.log" 2>&1; then passed=$((passed + 1)); else
        echo "benchmark failed: $b"; cat "$b.log"; failed=$((failed + 1)); status=1; fi
done

if [ -x "$root/scripts/run-fuzzers.sh" ] || [ -f "$root/scripts/run-fuzzers.sh" ]; then
    echo "== fuzzing the file readers"
    if bash "$root/scripts/run-fuzzers.sh" "$build/fuzz"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
fi

echo
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
