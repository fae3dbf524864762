#!/usr/bin/env bash
# Configures (once) and builds the tree incrementally.  build.sh DIR [cmake options]
set -eu
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)" | grep -vE '^\[|^ninja: no work to do|^-- ' || true
test "${PIPESTATUS[0]}" -eq 0
