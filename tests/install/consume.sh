#!/usr/bin/env bash
# Uses the engine from outside this tree, as a game maker would, and runs the
# result headless for a few dozen steps.
#   consume.sh MODE BUILD_DIR SOURCE_DIR WORK_DIR [COMPILER_FLAGS]
# MODE: package       install into WORK_DIR/prefix, find_package(Zephel)
#       pkg-config    install, then build with `pkg-config --cflags --libs zephel`
#       subdirectory  add_subdirectory() of the source tree
#       version       find_package(Zephel 99) must fail with CMake's version message
#       unwritable    installing where nothing can be written must fail and say so
#       debian        the Debian package made by cpack, unpacked with dpkg-deb into
#                     WORK_DIR/root: built against with CMake and pkg-config, its
#                     dependencies listed, and no error from lintian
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
  debian)
    cpack --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" 2>&1 \
      || { cat "$work/cpack.log"; fail "cpack failed"; }
    debs=("$work"/deb/zephel-dev_*_"$(dpkg --print-architecture)".deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no zephel-dev_<version>_<arch>.deb: $(ls "$work/deb")"
    deb=${debs[0]}
    version=$(dpkg-deb --field "$deb" Version)
    [ "$(basename "$deb")" = "zephel-dev_${version}_$(dpkg --print-architecture).deb" ] || fail "$deb is not version $version"
    dpkg-deb --info "$deb" > "$work/info.txt" || fail "dpkg-deb --info failed"
    depends=$(sed -n 's/^ Depends: //p' "$work/info.txt")
    for p in libsfml-dev libopenal-dev libgl-dev libfreetype-dev libx11-dev libncurses-dev zlib1g-dev \
             fonts-dejavu-core libc6; do
      [[ ", $depends," == *", $p"[\ ,]* ]] || { cat "$work/info.txt"; fail "the package does not depend on $p"; }
    done
    root=$work/root
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
    for f in include/zephel/zephel.h lib/libzephel.a lib/cmake/Zephel/ZephelConfig.cmake lib/pkgconfig/zephel.pc \
             bin/zp-new bin/zp-sprite-check bin/zp-synth share/doc/zephel-dev/copyright share/doc/zephel-dev/changelog.gz \
             share/man/man1/zp-new.1.gz share/man/man1/zp-sprite-check.1.gz share/man/man1/zp-synth.1.gz; do
      [ -e "$root/usr/$f" ] || fail "the package lacks /usr/$f"
    done
    [ ! -e "$root/usr/include/zephel/graphics/CellBatch.h" ] || fail "the package has the cell batch's header"
    usage=$("$root/usr/bin/zp-sprite-check" 2>&1 || true)
    [ "$usage" = "usage: zp-sprite-check FILE..." ] || fail "the package's zp-sprite-check does not run: $usage"
    # Errors fail the package; warnings are allowed.
    command -v lintian > /dev/null || fail "lintian is not installed (tools/install-deps.sh installs it)"
    lintian --fail-on error "$deb" > "$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian found errors"; }
    ! grep -q '^E:' "$work/lintian.txt" || { cat "$work/lintian.txt"; fail "lintian found errors"; }
    # pkg-config's prefix follows the .pc file into the unpacked root.
    pc=$root/usr/lib/pkgconfig
    [ "$(PKG_CONFIG_PATH=$pc pkg-config --variable=includedir zephel)" -ef "$root/usr/include" ] \
      || fail "pkg-config's includedir is not the package's"
    # shellcheck disable=SC2046,SC2086
    g++ $flags $(PKG_CONFIG_PATH=$pc pkg-config --cflags zephel) "$here/main.cpp" -o "$work/consumer-pc" \
      $(PKG_CONFIG_PATH=$pc pkg-config --libs zephel) || fail "building with pkg-config failed"
    cmake_build "$here/package" -DCMAKE_PREFIX_PATH="$root/usr"
    grep -q "Zephel_DIR:PATH=$root/usr/lib/cmake/Zephel" "$work/build/CMakeCache.txt" || fail "CMake found another Zephel"
    program=$work/build/consumer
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
