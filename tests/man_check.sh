#!/bin/sh
# Each manual page in FOLDER renders with man -l, with every warning of the
# formatter asked for, at 80 columns, and says nothing on standard error.
#   man_check.sh FOLDER
set -u
command -v man >/dev/null || { echo "man_check.sh: no man (scripts/setup installs man-db)"; exit 1; }
status=0
found=0
for page in "$1"/*.[1-9]; do
  [ -f "$page" ] || continue
  found=1
  err="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  if [ -n "$err" ]; then
    echo "$page:"
    echo "$err"
    status=1
  fi
  name="$(basename "$page" | sed 's/\.[1-9]$//')"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "^NAME" || { echo "$page: no NAME section"; status=1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "$name" || { echo "$page: does not name $name"; status=1; }
done
[ "$found" -eq 1 ] || { echo "no manual pages in $1"; exit 1; }
exit $status
