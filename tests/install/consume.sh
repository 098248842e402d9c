#!/usr/bin/env bash
# Uses the engine from outside this tree, as a game maker would, and runs the
# result headless for a few dozen steps.
#   consume.sh MODE BUILD_DIR SOURCE_DIR WORK_DIR [COMPILER_FLAGS]
# MODE: package       install into WORK_DIR/prefix, find_package(Zephel)
#       pkg-config    install, then build with `pkg-config --cflags --libs zephel`
#       subdirectory  add_subdirectory() of the source tree
#       version       find_package(Zephel 99) must fail with CMake's version message
#       unwritable    installing where nothing can be written must fail and say so
# COMPILER_FLAGS are those the engine was built with (the sanitizers), which a
# program linking it needs too.
set -euo pipefail
mode=$1
build=$2
source=$3
work=$4
flags=${5:-}
here=$source/tests/install

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

install_engine() {
  cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install failed"
  for f in include/zephel/zephel.h include/zephel/world/Object.h include/zephel/graphics/DisplayManager.h \
           bin/zp-new bin/zp-sprite-check bin/zp-synth; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
  done
  [ ! -e "$prefix/include/zephel/platform" ] || fail "the platform layer's headers were installed"
  [ ! -e "$prefix/include/zephel/graphics/CellBatch.h" ] || fail "the cell batch's header was installed"
  [ ! -e "$prefix/include/zephel/graphics/CellCanvas.h" ] || fail "the cell canvas's header was installed"
  [ ! -e "$prefix/include/zephel/graphics/TerminalDisplay.h" ] || fail "the terminal display's header was installed"
  [ ! -e "$prefix/include/zephel/input/TerminalInput.h" ] || fail "the terminal input's header was installed"
  find "$prefix" -name 'ZephelConfig.cmake' | grep -q . || fail "no ZephelConfig.cmake"
  find "$prefix" -name 'ZephelConfigVersion.cmake' | grep -q . || fail "no ZephelConfigVersion.cmake"
  local usage
  usage=$("$prefix/bin/zp-sprite-check" 2>&1 || true)
  [ "$usage" = "usage: zp-sprite-check FILE..." ] || fail "zp-sprite-check does not run: $usage"
  "$prefix/bin/zp-synth" --tone "$work/tone.wav" 0.08 110 && [ -s "$work/tone.wav" ] || fail "zp-synth makes no tone"
}

cmake_build() {  # SOURCE, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" > "$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; fail "configuring failed"; }
  cmake --build "$work/build" > "$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building failed"; }
}

case $mode in
  package)
    install_engine
    cmake_build "$here/package" -DCMAKE_PREFIX_PATH="$prefix"
    program=$work/build/consumer
    ;;
  pkg-config)
    install_engine
    pc=$(dirname "$(find "$prefix" -name zephel.pc)")
    [ -n "$pc" ] || fail "no zephel.pc"
    cxxflags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags zephel)
    libs=$(PKG_CONFIG_PATH=$pc pkg-config --libs zephel)
    # shellcheck disable=SC2086
    g++ $flags $cxxflags "$here/main.cpp" -o "$work/consumer" $libs || fail "building with pkg-config failed"
    program=$work/consumer
    ;;
  subdirectory)
    flags=""  # built from source here, the engine needs no sanitizer to be linked
    cmake_build "$here/subdirectory" -DZEPHEL_SOURCE_DIR="$source"
    [ ! -e "$work/build/zephel/run" ] || fail "the game was staged in a project that only wants the engine"
    program=$work/build/consumer
    ;;
  version)
    install_engine
    if cmake -S "$here/version" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > "$work/configure.log" 2>&1; then
      fail "find_package(Zephel 99) succeeded"
    fi
    # CMake wraps its messages; read them as one line.
    message=$(tr -s ' \n' '  ' < "$work/configure.log")
    [[ $message == *'compatible with requested version "99"'* ]] || { cat "$work/configure.log"; fail "no version message"; }
    [[ $message == *'ZephelConfig.cmake, version: 4.16'* ]] || { cat "$work/configure.log"; fail "the found version is not named"; }
    exit 0
    ;;
  unwritable)
    if cmake --install "$build" --prefix /proc/zephel > "$work/install.log" 2>&1; then
      fail "installing into /proc succeeded"
    fi
    grep -q "cannot create directory: /proc/zephel" "$work/install.log" || { cat "$work/install.log"; fail "no message"; }
    exit 0
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac

printf 'headless:true,\nframe_time:5,\n' > "$work/zp-config.txt"
(cd "$work" && ZEPHEL_CONFIG="$work/zp-config.txt" ZEPHEL_LOG="$work/consumer.log" "$program") \
  || { cat "$work/consumer.log" 2>/dev/null; fail "the program exited with status $?"; }
for line in '\*\* Game engine started \*\*' 'Counter: 40 steps' '\*\* Game engine stopped \*\*'; do
  grep -Eq "^[0-9]{2}:[0-9]{2}:[0-9]{2} +[0-9]+ $line\$" "$work/consumer.log" \
    || { cat "$work/consumer.log"; fail "the log lacks '$line'"; }
done
echo "ok: $mode"
