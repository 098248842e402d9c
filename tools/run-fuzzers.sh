#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a bounded time, growing its corpus.
set -euo pipefail
build=$1
seconds=$2
src=$(cd "$(dirname "$0")/.." && pwd)
status=0
for f in "$build"/tests/*Fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$src/tests/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  ALSOFT_DRIVERS=null "$f" -max_total_time="$seconds" -max_len=65536 "$corpus" || status=1
done
exit $status
