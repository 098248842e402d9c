#!/usr/bin/env bash
# CMakePresets.json read by CMake itself: every preset is listed, and each of
# the configure presets build, test and bench, configured into WORK_DIR,
# gives the cache that the Makefile's target of the same name asks for (its
# generator and every -D of its cmake line, read with make -n).
#   check-presets.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1
work=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cd "$source"

cmake --list-presets > "$work/configure.txt" 2>&1 || { cat "$work/configure.txt"; fail "cmake --list-presets failed"; }
cmake --build --list-presets > "$work/build.txt" 2>&1 || { cat "$work/build.txt"; fail "cmake --build --list-presets failed"; }
ctest --list-presets > "$work/test.txt" 2>&1 || { cat "$work/test.txt"; fail "ctest --list-presets failed"; }
for name in build test bench; do
  grep -q "^  \"$name\" " "$work/configure.txt" || { cat "$work/configure.txt"; fail "no configure preset $name"; }
  grep -q "^  \"$name\" " "$work/build.txt" || { cat "$work/build.txt"; fail "no build preset $name"; }
done
grep -q '^  "test" ' "$work/test.txt" || { cat "$work/test.txt"; fail "no test preset test"; }

for name in build test bench; do
  line=$(make -s -n -C "$source" "$name" BUILD=unused TEST_BUILD=unused BENCH_BUILD=unused | grep '^cmake -S ' | head -1)
  [ -n "$line" ] || fail "make $name runs no cmake -S"
  cmake --preset "$name" -B "$work/$name" > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "preset $name does not configure"; }
  cache=$work/$name/CMakeCache.txt
  # shellcheck disable=SC2086
  set -- $line
  while [ $# -gt 0 ]; do
    case $1 in
      -G)
        grep -qx "CMAKE_GENERATOR:INTERNAL=$2" "$cache" || fail "preset $name does not use the generator $2"
        shift
        ;;
      -D*)
        key=${1#-D}
        key=${key%%=*}
        value=${1#*=}
        grep -Eqx "$key:[A-Z]+=$value" "$cache" || fail "preset $name does not set $key=$value (make $name does)"
        ;;
    esac
    shift
  done
done
echo "ok: presets"
