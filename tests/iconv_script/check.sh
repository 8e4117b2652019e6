#!/bin/sh
# Runs script.sh (or the script that --script names) with glibc's iconv
# and with TOOL in its place (through the emulator, when there is one), and
# compares what it prints.
#   check.sh [--script NAME] WORK_DIR TOOL [EMULATOR...]
set -u
here="$(cd "$(dirname "$0")" && pwd)"
script=script.sh
if [ "${1:-}" = "--script" ]; then
  script="$2"
  shift 2
fi
work="$1"
tool="$2"
shift 2
rm -rf "$work"
mkdir -p "$work/bin" "$work/glibc" "$work/wrenfold"
{
  echo '#!/bin/sh'
  printf 'exec'
  for word in "$@" "$tool"; do printf " '%s'" "$word"; done
  echo ' "$@"'
} > "$work/bin/iconv"
chmod +x "$work/bin/iconv"
[ -x /usr/bin/iconv ] || { echo "no glibc iconv at /usr/bin/iconv"; exit 1; }
PATH="/usr/bin:$PATH" sh "$here/$script" "$work/glibc" > "$work/glibc.txt" 2>&1
PATH="$work/bin:$PATH" sh "$here/$script" "$work/wrenfold" > "$work/wrenfold.txt" 2>&1
if ! cmp -s "$work/glibc.txt" "$work/wrenfold.txt"; then
  echo "the script's output with $(basename "$tool") (+) differs from glibc iconv's (-):"
  diff -u "$work/glibc.txt" "$work/wrenfold.txt"
  exit 1
fi
rm -rf "$work"
