#!/usr/bin/env bash
# Configures (once) and builds the tree incrementally.
#   build.sh DIR [--all] [cmake options]
# Without --all only the engine, the console and the installation home are
# built (what ./kelb needs); with it also the unit tests, the test programs
# and the benchmarks (what ./run-tests needs).  Progress goes to standard
# output as one line per tenth of the build steps, with what is being
# built; the compilers' messages are shown as they come.
set -eu
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$1; shift
targets=(--target kelb kelb_home kelb_help)
if [ "${1:-}" = --all ]; then
  targets=()
  shift
fi
if [ ! -f "$dir/build.ninja" ]; then
  if [ ${#targets[@]} -gt 0 ]; then
    echo "kelb: first build into $dir: compiling the engine and booting the library"
    echo "kelb: this takes about 5 minutes on 4 cores (later builds only redo what changed)"
  else
    echo "kelb: first build into $dir: the engine, the library and the tests"
  fi
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
fi
NINJA_STATUS='[%f/%t] ' cmake --build "$dir" "${targets[@]}" -- -j"$(nproc)" | awk '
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
