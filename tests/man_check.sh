#!/bin/sh
# Every manual page of the folder renders with man (groff) without a
# warning, at 80 columns.  Run as: man_check.sh MAN_DIR
set -u
command -v man >/dev/null || { echo "man is not installed (scripts/setup installs man-db)"; exit 1; }
status=0
found=0
for page in "$1"/*.[1-9]; do
  [ -f "$page" ] || continue
  found=1
  warnings="$(MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
[ "$found" -eq 1 ] || { echo "no manual pages in $1"; exit 1; }
exit $status
