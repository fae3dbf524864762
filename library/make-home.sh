#!/usr/bin/env bash
# Makes the installation home from the S sources of the chapter folders:
#   make-home.sh BOOT_DUMP_TOOL KELB SOURCE_DIR HOME
# The home is built beside its place and moved there only when every
# chapter booted, so a failed build never leaves a home that looks valid.
set -eu
tool=$1 kelb=$2 src=$3 home=$4
chapters="vexal stat data ruvezev main"
new="$home.new.$$"
trap 'rm -rf "$new"' EXIT
rm -rf "$new"
mkdir -p "$new/library"

args=()
for c in $chapters; do args+=("$c=$src/$c"); done
if ! HOME=${HOME:-$new} "$tool" "$new" "${args[@]}" >"$new/dump.log" 2>&1; then
  echo "make-home: making the boot dumps failed:" >&2
  cat "$new/dump.log" >&2
  exit 1
fi
rm -f "$new/dump.log"

for c in $chapters; do
  dir="$new/library/$c"
  for f in all.Sdata meta.Sdata; do
    [ -f "$dir/$f" ] || { echo "make-home: $dir/$f was not written" >&2; exit 1; }
  done
  log="$dir/boot.log"
  if ! (cd "$dir" && env -u S_PROJ -u S_CWD S_HOME="$new" SHOME="$new" HOME="${HOME:-$new}" \
          S_SILENT_STARTUP=1 "$kelb" BOOTING_S=TRUE S_CWD="$dir" >"$log" 2>&1 </dev/null); then
    echo "make-home: booting the chapter \"$c\" failed:" >&2
    cat "$log" >&2
    exit 1
  fi
  if ! grep -q "S datasets booted" "$log"; then
    echo "make-home: the chapter \"$c\" did not report its boot:" >&2
    cat "$log" >&2
    exit 1
  fi
  rm -f "$dir/all.Sdata" "$dir/meta.Sdata" "$log"
done
[ -f "$new/library/main/.Data/__Objects" ] || {
  echo "make-home: library/main/.Data/__Objects was not written" >&2; exit 1; }
[ -f "$src/S.init" ] && cp "$src/S.init" "$new/S.init"

# The users' project homes under the old home are kept.
if [ -d "$home/users" ]; then mv "$home/users" "$new/users"; fi
rm -rf "$home"
mv "$new" "$home"
trap - EXIT
