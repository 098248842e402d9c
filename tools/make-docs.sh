#!/usr/bin/env bash
# Builds the engine's API reference with Doxygen from the installed headers,
# into OUTPUT_DIR/html (default build/docs). Any warning fails it, after all of
# them are listed: a public class or member without a doc comment, or broken
# doc markup.
# Usage: tools/make-docs.sh [OUTPUT_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/docs}

if ! command -v doxygen >/dev/null 2>&1; then
  echo "make-docs: doxygen is not installed (tools/install-deps.sh installs it)." >&2
  exit 1
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/html"

export ZP_DOCS_OUTPUT="$out"
# The public headers are those under include/, as installed.
export ZP_DOCS_INCLUDE="$root/include"

cd "$root"
set +e
doxygen docs/Doxyfile 2>&1
status=$?
set -e
if [ "$status" -ne 0 ]; then
  echo "make-docs: failed: every public class and member needs a doc comment (see above)." >&2
  exit "$status"
fi
echo "make-docs: the reference is in $out/html/index.html"
