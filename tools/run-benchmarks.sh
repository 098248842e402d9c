#!/usr/bin/env bash
# Runs every benchmark executable of a build, on a virtual X display when none is set.
set -euo pipefail
build=$1
status=0
for b in "$build"/bench/zp_bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ -z "${DISPLAY:-}" ]; then
    ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$b" || status=1
  else
    ALSOFT_DRIVERS=null "$b" || status=1
  fi
done
exit $status
