#!/usr/bin/env bash
# A new game made with the installed zp-new, as a game maker would: the engine
# installed into WORK_DIR/prefix, `zp-new` run there, the folder built with
# nothing but `cmake -S NAME -B NAME/build`, the game played headless until
# SIGTERM ends it as a closed window does, then in a terminal where its hero
# walks. Names that are no identifier and folders that exist are refused with
# one line and nothing written.
#   new-game.sh BUILD_DIR WORK_DIR [COMPILER_FLAGS]
# COMPILER_FLAGS are those the engine was built with (the sanitizers), which a
# program linking it needs too.
set -euo pipefail
build=$1
work=$2
flags=${3:-}

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/games"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install failed"
zp_new=$prefix/bin/zp-new
[ -x "$zp_new" ] || fail "zp-new was not installed"
cd "$work/games"

# Refusals: status 1, one line on standard error, nothing on standard output,
# nothing written.
mkdir taken
while IFS='|' read -r name message; do
  status=0
  "$zp_new" "$name" > out.txt 2> err.txt || status=$?
  [ "$status" -eq 1 ] || fail "zp-new '$name' exited with $status"
  [ "$(cat err.txt)" = "$message" ] || fail "zp-new '$name' said '$(cat err.txt)'"
  [ ! -s out.txt ] || fail "zp-new '$name' printed '$(cat out.txt)'"
done <<'EOF'
9lives|zp-new: '9lives' is not a valid name: a letter or an underscore, then letters, digits or underscores
my-game|zp-new: 'my-game' is not a valid name: a letter or an underscore, then letters, digits or underscores
a b|zp-new: 'a b' is not a valid name: a letter or an underscore, then letters, digits or underscores
../up|zp-new: '../up' is not a valid name: a letter or an underscore, then letters, digits or underscores
é|zp-new: 'é' is not a valid name: a letter or an underscore, then letters, digits or underscores
taken|zp-new: 'taken' already exists; nothing was written
EOF
status=0
"$zp_new" "" 2> err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "^zp-new: '' is not a valid name" err.txt || fail "an empty name was not refused"
[ -z "$(ls -A taken)" ] || fail "zp-new wrote into a folder that existed"
# Where nothing can be made, it says so and leaves nothing.
status=0
(cd /proc && "$zp_new" abc) 2> err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "^zp-new: cannot make the folder 'abc': " err.txt || fail "zp-new in /proc said '$(cat err.txt)'"
[ "$(ls)" = "$(printf 'err.txt\nout.txt\ntaken')" ] || fail "a refused name left files: $(ls)"

# "test", a name CMake keeps for a target of its own, still makes a game that builds.
"$zp_new" test > made.txt || fail "zp-new test failed"
[ "$(head -1 made.txt)" = "zp-new: made test/ (CMakeLists.txt, main.cpp, sprites/hero.txt, zp-config.txt, README.md)" ] \
  || fail "zp-new said '$(cat made.txt)'"
for f in CMakeLists.txt main.cpp sprites/hero.txt zp-config.txt README.md; do
  [ -s "test/$f" ] || fail "test/$f was not written"
done
grep -q '^find_package(Zephel REQUIRED' test/CMakeLists.txt || fail "the CMakeLists.txt does not find the engine"
grep -q 'Zephel::engine' test/CMakeLists.txt || fail "the CMakeLists.txt does not link the engine"
font=$(sed -n 's/^font_file:\(.*\),$/\1/p' test/zp-config.txt)
[ -f "$font" ] || fail "zp-config.txt names the font '$font', which does not exist"
"$prefix/bin/zp-sprite-check" test/sprites/hero.txt > check.txt || { cat check.txt; fail "the hero's sprite does not pass the checker"; }

# Only what zp-new wrote: the prefix is found from where zp-new lies.
(cd test && cmake -S . -B build -G Ninja -DCMAKE_CXX_FLAGS="$flags -Wall -Wextra -Werror" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  > ../configure.log 2>&1) || { cat configure.log; fail "configuring the new game failed"; }
cmake --build test/build > build.log 2>&1 || { cat build.log; fail "building the new game failed"; }
[ -x test/build/test ] || fail "the program is not called test"

# Played headless from its folder, with its own settings plus headless.
cd test
cp zp-config.txt played-config.txt
printf 'headless:true,\n' >> played-config.txt
ZEPHEL_CONFIG=$PWD/played-config.txt ./build/test > ../game.out 2>&1 &
pid=$!
log=$PWD/test.log
ready='test: ready. The arrow keys or WASD walk, Escape quits.'
for _ in $(seq 300); do
  grep -qF "$ready" "$log" 2> /dev/null && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
grep -qF "$ready" "$log" 2> /dev/null || { kill "$pid" 2> /dev/null; cat "$log" ../game.out; fail "the game never became ready"; }
sleep 0.5
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$log" ../game.out; fail "the game exited with $status after SIGTERM"; }
for line in '\*\* Game engine started \*\*' "$ready" '\*\* Game engine stopped \*\*'; do
  grep -Eq "^[0-9]{2}:[0-9]{2}:[0-9]{2} +[0-9]+ $line\$" "$log" || { cat "$log"; fail "the log lacks '$line'"; }
done
grep -q 'Error' "$log" && { cat "$log"; fail "the game logged an error"; }

# Played in a terminal (tmux, a server of its own): the hero starts at cell
# (40, 12), the arrow keys and WASD walk it, Escape ends the game with 0.
tmux_() { tmux -S "$work/tmux.sock" "$@"; }
trap 'tmux_ kill-server 2> /dev/null || true' EXIT
cp zp-config.txt terminal-config.txt
printf 'display:terminal,\n' >> terminal-config.txt
tmux_ new-session -d -s game -x 80 -y 24 \
  "env TERM=xterm-256color ZEPHEL_CONFIG=$PWD/terminal-config.txt ./build/test; echo \$? > $work/terminal.status; sleep 60"
hero_at() {  # the hero's cell as "column row", or nothing
  tmux_ capture-pane -t game -p | awk '{ i = match($0, /[@O]/); if (i) { print i - 1, NR - 1; exit } }'
}
wait_for_hero() {  # until the hero stands at "column row"
  for _ in $(seq 200); do
    [ "$(hero_at)" = "$1" ] && return 0
    sleep 0.1
  done
  tmux_ capture-pane -t game -p
  fail "the hero is at '$(hero_at)', not at '$1'"
}
wait_for_hero "40 12"
for step in "Right|41 12" "d|42 12" "Down|42 13" "s|42 14" "Left|41 14" "a|40 14" "Up|40 13" "w|40 12"; do
  tmux_ send-keys -t game "${step%%|*}"
  wait_for_hero "${step#*|}"
done
tmux_ send-keys -t game Escape
for _ in $(seq 100); do
  [ -s "$work/terminal.status" ] && break
  sleep 0.1
done
[ "$(cat "$work/terminal.status" 2> /dev/null)" = 0 ] || { tmux_ capture-pane -t game -p; fail "Escape did not end the game with 0"; }
echo "ok: zp-new"
