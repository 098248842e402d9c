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

mkdir -p "$out/include"
out=$(cd "$out" && pwd)
# Read through a folder named zephel, the headers show as <zephel/...>.
ln -sfn "$root/engine" "$out/include/zephel"
rm -rf "$out/html"

# What the install rules leave out of the headers, the reference leaves out too.
exclude=""
while read -r pattern; do
  exclude+=" */zephel/$pattern */zephel/$pattern/* */zephel/*/$pattern */zephel/*/$pattern/*"
done < <(grep -oE 'PATTERN "[^"]+" EXCLUDE' "$root/engine/CMakeLists.txt" | sed -E 's/PATTERN "([^"]+)" EXCLUDE/\1/')

export ZP_DOCS_OUTPUT="$out"
export ZP_DOCS_INCLUDE="$out/include"
export ZP_DOCS_EXCLUDE="$exclude"

cd "$root"
# Warnings name the files as they are in the tree.
set +e
doxygen docs/Doxyfile 2>&1 | sed "s|$out/include/zephel/|engine/|g"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "make-docs: failed: every public class and member needs a doc comment (see above)." >&2
  exit "$status"
fi
echo "make-docs: the reference is in $out/html/index.html"
