#!/usr/bin/env bash
# Builds the guide's code as a reader would: installs the engine, cuts
# docs/guide.md into its code blocks, writes each into the reader's project as
# the HTML comment before it says, builds the project with find_package(Zephel)
# wherever the guide says to build, compiles the fragments, checks the sprite
# files with zp-sprite-check, and runs the finished game headless to find the
# log lines the guide shows.
#   check-guide.sh GUIDE BUILD_DIR WORK_DIR [COMPILER_FLAGS]
# The comment before each block, on the last non-empty line before it:
#   <!-- guide: file=PATH [build] -->    the block is the file PATH (replaced)
#   <!-- guide: append=PATH [build] -->  the block is the next part of PATH
#   <!-- guide: fragment -->             compiled among the fragments
#   <!-- guide: shell -->                a command for the reader, not built
#   <!-- guide: output -->               lines the finished game must log
# "build" builds the project as it stands after the block. A block without
# such a comment fails the check, so that no code goes unchecked.
set -euo pipefail
guide=$1
build=$2
work=$3
flags=${4:-}

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/blocks" "$work/project" "$work/fragments"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install failed"

# Each block as blocks/NNN.body, with the line its fence is on (NNN.line) and
# the last non-empty line before it (NNN.marker).
awk -v out="$work/blocks" '
  /^```/ {
    if (in_block) { in_block = 0; close(body); next }
    n++
    in_block = 1
    name = sprintf("%s/%03d", out, n)
    body = name ".body"
    printf "" > body
    print NR > (name ".line"); close(name ".line")
    print last > (name ".marker"); close(name ".marker")
    next
  }
  in_block { print >> body; next }
  NF { last = $0 }
  END { if (in_block) { print "unclosed code block" > "/dev/stderr"; exit 1 } }
' "$guide" || fail "the guide's code blocks could not be read"

builds=0
project_build() {
  cmake -S "$work/project" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$flags -Wall -Wextra -Werror" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configuring after the block of line $1 failed"; }
  cmake --build "$work/build" > "$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building after the block of line $1 failed"; }
  builds=$((builds + 1))
}

blocks=0
: > "$work/output.txt"
for body in "$work"/blocks/*.body; do
  name=${body%.body}
  line=$(cat "$name.line")
  marker=$(cat "$name.marker")
  blocks=$((blocks + 1))
  if [[ $marker =~ ^\<\!--\ guide:\ (file|append)=([^ ]+)(\ build)?\ --\>$ ]]; then
    path=$work/project/${BASH_REMATCH[2]}
    mkdir -p "$(dirname "$path")"
    if [ "${BASH_REMATCH[1]}" = file ]; then cp "$body" "$path"; else cat "$body" >> "$path"; fi
    [ -z "${BASH_REMATCH[3]}" ] || project_build "$line"
  elif [[ $marker == '<!-- guide: fragment -->' ]]; then
    { echo "#line $((line + 1)) \"guide.md\""; cat "$body"; } >> "$work/fragments/fragments.cpp"
  elif [[ $marker == '<!-- guide: output -->' ]]; then
    cat "$body" >> "$work/output.txt"
  elif [[ $marker != '<!-- guide: shell -->' ]]; then
    fail "the code block of line $line has no guide comment before it (found: $marker)"
  fi
done
[ "$blocks" -gt 0 ] || fail "no code block found in $guide"
[ "$builds" -gt 0 ] || fail "the guide never says to build"

# The fragments, compiled together against the installed engine.
if [ -s "$work/fragments/fragments.cpp" ]; then
  { echo '#include <zephel/zephel.h>'; cat "$work/fragments/fragments.cpp"; } > "$work/fragments/all.cpp"
  cat > "$work/fragments/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(GuideFragments LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Zephel REQUIRED)
add_library(fragments OBJECT all.cpp)
target_link_libraries(fragments PRIVATE Zephel::engine)
CMAKE
  cmake -S "$work/fragments" -B "$work/fragments/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$flags -Wall -Wextra -Werror" > "$work/fragments.log" 2>&1 \
    && cmake --build "$work/fragments/build" >> "$work/fragments.log" 2>&1 \
    || { cat "$work/fragments.log"; fail "the fragments do not compile"; }
fi

# The sprite files, as the guide's checker would see them.
shopt -s nullglob
sprites=("$work"/project/sprites/*.txt)
if [ ${#sprites[@]} -gt 0 ]; then
  "$prefix/bin/zp-sprite-check" "${sprites[@]}" > "$work/sprites.log" 2>&1 \
    || { cat "$work/sprites.log"; fail "zp-sprite-check refuses a sprite file of the guide"; }
fi

# The finished game, headless, for a few seconds: the lines the guide shows
# must be in its log.
program=$work/build/mygame
[ -x "$program" ] || fail "the guide's build made no program named mygame"
# The first item of a key counts, so headless goes before the guide's own.
{ echo "headless:true,"; cat "$work/project/zp-config.txt"; } > "$work/headless-config.txt"
(cd "$work/project" && ZEPHEL_CONFIG="$work/headless-config.txt" ZEPHEL_LOG="$work/game.log" \
  timeout 6 "$program" > "$work/game.out" 2>&1) || true
[ -s "$work/game.log" ] || fail "the guide's game wrote no log"
while IFS= read -r expected; do
  [ -n "$expected" ] || continue
  grep -qF -- "$expected" "$work/game.log" || { cat "$work/game.log"; fail "the log has no line '$expected'"; }
done < "$work/output.txt"

echo "guide: $blocks code blocks, $builds builds of the project, fragments and sprites checked"
