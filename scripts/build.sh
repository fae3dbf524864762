#!/usr/bin/env bash
# Configures (once) and builds the tree incrementally.  build.sh DIR [cmake options]
# Progress goes to standard output as one line per tenth of the build steps,
# with what is being built; the compilers' messages are shown as they come.
set -eu
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
  echo "kelb: first build into $dir: compiling the engine and booting the library"
  echo "kelb: this takes about 12 minutes on 4 cores (later builds only redo what changed)"
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
fi
NINJA_STATUS='[%f/%t] ' cmake --build "$dir" -- -j"$(nproc)" | awk '
  /^\[[0-9]+\/[0-9]+\] / {
    split(substr($1, 2, length($1) - 2), n, "/")
    tenth = int(10 * n[1] / n[2])
    what = $0; sub(/^\[[0-9]+\/[0-9]+\] /, "", what)
    if ((n[2] > 20 && tenth > shown) || what ~ /^(Booting|Installing)/) {
      if (tenth > shown) shown = tenth
      printf "kelb: build %3d%% [%d/%d] %s\n", 10 * tenth, n[1], n[2], what
      fflush()
    }
    next
  }
  /^ninja: no work to do|^-- / { next }
  { print; fflush() }'
test "${PIPESTATUS[0]}" -eq 0
