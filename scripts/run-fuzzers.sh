#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (fuzzer, address and
# undefined-behaviour sanitizers) into the folder given as first argument and
# runs each for a bounded time: the total (second argument, or FUZZ_SECONDS,
# default 60 s for each target) is shared among the targets. Exits non-zero
# when a target does not build or finds a crash; the crashing input is kept in
# <folder>/crashes.
#
# Each target tests/fuzz/<name>_fuzz.cpp starts from the seeds in
# tests/fuzz/corpus/<name>/ (never modified: new inputs go to <folder>/corpus).
# The portable code (camera/, imaging/, workstation/) is compiled into one
# archive; the linker takes from it what a target needs.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <build-folder> [total-seconds]" >&2
    exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${FUZZ_CXX:-clang++}
jobs=${FUZZ_JOBS:-$(nproc)}

flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -I"$root"
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)

shopt -s nullglob
targets=("$root"/tests/fuzz/*_fuzz.cpp)
if [ ${#targets[@]} -eq 0 ]; then
    echo "run-fuzzers: no targets" >&2
    exit 0
fi
# A new target adds its own minute instead of shortening the others'.
total=${2:-${FUZZ_SECONDS:-$((60 * ${#targets[@]}))}}

# The portable code, one object per source. A file that clang cannot compile is
# left out with a warning; a target that needs it then fails to link.
mkdir -p "$out/obj"
rm -f "$out/obj"/*.o "$out/libcore.a"
compile() {
    local src=$1 out=$2; shift 2
    local obj="$out/obj/$(echo "${src#$root/}" | tr / _).o"
    if ! "$cxx" "$@" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" 2>"$obj.log"; then
        echo "run-fuzzers: warning: ${src#$root/} does not compile with $cxx, left out" >&2
        rm -f "$obj"
    fi
}
export -f compile
export root cxx
printf '%s\n' "$root"/camera/*.cpp "$root"/imaging/*.cpp "$root"/workstation/*.cpp |
    xargs -P "$jobs" -I{} bash -c 'compile "$@"' _ {} "$out" "${flags[@]}"
objs=("$out"/obj/*.o)
ar rcs "$out/libcore.a" "${objs[@]}"

per=$(( total / ${#targets[@]} ))
[ "$per" -lt 1 ] && per=1

status=0
for src in "${targets[@]}"; do
    name=$(basename "$src" _fuzz.cpp)
    exe="$out/${name}_fuzz"
    if ! "$cxx" "${flags[@]}" -fsanitize=fuzzer "$src" "$out/libcore.a" -o "$exe"; then
        echo "run-fuzzers: $name does not build" >&2
        status=1
        continue
    fi
    mkdir -p "$out/corpus/$name" "$out/crashes"
    seeds=()
    [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
    echo "run-fuzzers: $name for ${per} s"
    if ! "$exe" -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$out/crashes/$name-" "$out/corpus/$name" "${seeds[@]}" \
            >"$out/$name.log" 2>&1; then
        echo "run-fuzzers: $name FAILED, see $out/$name.log and $out/crashes" >&2
        tail -n 40 "$out/$name.log" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units' "$out/$name.log" || true
    fi
done
exit $status
