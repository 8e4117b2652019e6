#!/bin/sh
# Checks the manual pages:
#   man_check.sh render FOLDER
#       each page in FOLDER renders with man -l, with every warning of the
#       formatter asked for, at 80 columns, says nothing on standard error,
#       and has a NAME section that names it
#   man_check.sh options PAGE COMMAND...
#       every option that COMMAND -h lists (the words starting with - at the
#       start of its option lines, those that start with two spaces and -)
#       is in PAGE, as the page's source writes it (\- for each -)
set -u
mode="$1"
shift
status=0

case "$mode" in
render)
  command -v man >/dev/null || { echo "man_check.sh: no man (scripts/setup installs man-db)"; exit 1; }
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
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)"
    printf '%s\n' "$text" | grep -q "^NAME" || { echo "$page: no NAME section"; status=1; }
    printf '%s\n' "$text" | grep -q "$name" || { echo "$page: does not name $name"; status=1; }
  done
  [ "$found" -eq 1 ] || { echo "no manual pages in $1"; exit 1; }
  ;;
options)
  page="$1"
  shift
  [ -f "$page" ] || { echo "no manual page $page"; exit 1; }
  # "  -f FROM, --from-code=FROM": -f and --from-code; the option words end
  # at the first word that is neither an option nor an argument in capitals.
  options="$("$@" -h </dev/null | tr -d '\r' | awk '
    /^  -/ {
      for (i = 1; i <= NF; i++) {
        word = $i
        sub(/,$/, "", word)
        if (word ~ /^-/) { sub(/=.*/, "", word); print word }
        else if (word !~ /^[A-Z][A-Z=]*$/) break
      }
    }')"
  [ -n "$options" ] || { echo "$* -h lists no options"; exit 1; }
  set -f
  for option in $options; do
    written="$(printf '%s' "$option" | sed 's/-/\\-/g')"
    grep -q -F -e "$written" "$page" || { echo "$page does not tell of $option"; status=1; }
  done
  ;;
*)
  echo "man_check.sh: unknown mode $mode"
  exit 2
  ;;
esac
exit $status
