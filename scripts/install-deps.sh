#!/usr/bin/env bash
# Installs the Debian packages that are missing, for one of two purposes:
#   install-deps.sh run    what building TrivaneTest.exe and starting it under
#                          Wine needs (cross compiler, Wine, a virtual display)
#   install-deps.sh test   all of that, plus what the tests, benchmarks and
#                          fuzzing need (GoogleTest, Google Benchmark, the SMTP
#                          test relay, clang for libFuzzer, OpenCV as the
#                          benchmarks' reference)
set -euo pipefail
purpose=${1:-test}

run_packages=(
    cmake make python3
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    wine wine64 fonts-wine libgnutls30
    xvfb xauth x11-apps x11-utils imagemagick
)
test_packages=(
    g++ googletest libgtest-dev libbenchmark-dev
    python3-aiosmtpd openssl
    clang libclang-rt-14-dev
    libopencv-dev
)
case $purpose in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Package lists have been seen to vanish: always update right before installing.
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
