#!/usr/bin/env bash
# Runs every benchmark executable of a build, on a virtual X display when none
# is set. The machine's load goes with every benchmark's figures. Fails when
# any benchmark fails (its own correctness checks included) and names it.
set -euo pipefail
build=$1
failed=()
started=$(date +%s)
for b in "$build"/bench/zp_bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b") ($(uptime | sed 's/.*load average/load average/'))"
  if [ -z "${DISPLAY:-}" ]; then
    ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$b" || failed+=("$(basename "$b")")
  else
    ALSOFT_DRIVERS=null "$b" || failed+=("$(basename "$b")")
  fi
done
echo "== all benchmarks in $(($(date +%s) - started)) s ($(uptime | sed 's/.*load average/load average/'))"
if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED: ${failed[*]}"
  exit 1
fi
