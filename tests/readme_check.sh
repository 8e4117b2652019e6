#!/bin/sh
# Checks a document (README.md, docs/*.md) against the tools and sources it
# shows. Each checked block is the fenced block after a marker line:
#   readme_check.sh help DOC TOOL COMMAND...
#       the block after "<!-- help: TOOL -->" is what COMMAND -h prints
#   readme_check.sh source DOC FILE
#       the block after "<!-- source: NAME -->" is FILE, byte for byte
#   readme_check.sh excerpt DOC FILE
#       the block after "<!-- excerpt: NAME -->" is lines of FILE as they
#       stand there, one after the other
#   readme_check.sh output DOC NAME COMMAND...
#       the block after "<!-- output: NAME -->" is what COMMAND prints on
#       standard output, and COMMAND exits with 0
#   readme_check.sh examples DOC PLATFORM WORK_DIR BIN_DIR [EMULATOR]
#       every block after an "<!-- examples: ... -->" that names PLATFORM,
#       run command by command ("$ " lines) with the tools of BIN_DIR first
#       on the path, prints the lines that follow each command (standard
#       output and standard error together)
#   readme_check.sh headers DOC HEADER...
#       each HEADER (charset/bulk.h) has a row of its own in DOC's table:
#       a line that starts with "| `HEADER` |"
#   readme_check.sh markers ROOT CHECKED...
#       every marker of ROOT/README.md and ROOT/docs/*.md is one that a test
#       checks: CHECKED are "DOC: help: TOOL" and the like, and "DOC:
#       examples" for a document whose examples are run, where each examples
#       marker must name native or win32; no marker comes twice in a
#       document, and every console block follows an examples marker
# Windows line ends are dropped from what the tools print.
set -u
mode="$1"
doc="$2"
shift 2

# The fenced block that follows the line "<!-- $1 -->".
block() {
  awk -v marker="<!-- $1 -->" '
    state == 0 && $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```/ { exit }
    state == 2 { print }' "$doc"
}

compare() {  # expected-file actual-file what
  if ! cmp -s "$1" "$2"; then
    echo "$(basename "$doc"): $3 differs (- $(basename "$doc"), + real):"
    diff -u "$1" "$2"
    exit 1
  fi
}

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

case "$mode" in
help)
  tool="$1"
  shift
  block "help: $tool" >"$tmp/doc"
  [ -s "$tmp/doc" ] || { echo "$(basename "$doc") has no help block for $tool"; exit 1; }
  "$@" -h </dev/null | tr -d '\r' >"$tmp/real"
  compare "$tmp/doc" "$tmp/real" "the help of $tool"
  ;;
source)
  file="$1"
  block "source: $(basename "$file")" >"$tmp/doc"
  [ -s "$tmp/doc" ] || { echo "$(basename "$doc") shows no $(basename "$file")"; exit 1; }
  compare "$tmp/doc" "$file" "the source of $(basename "$file")"
  ;;
excerpt)
  file="$1"
  block "excerpt: $(basename "$file")" >"$tmp/doc"
  [ -s "$tmp/doc" ] || { echo "$(basename "$doc") shows no part of $(basename "$file")"; exit 1; }
  count="$(wc -l <"$tmp/doc")"
  first="$(head -n 1 "$tmp/doc")"
  # Each line of FILE that is the excerpt's first line may start it.
  : >"$tmp/real"
  for start in $(grep -n -x -F -e "$first" "$file" | cut -d: -f1); do
    sed -n "${start},$((start + count - 1))p" "$file" >"$tmp/real"
    cmp -s "$tmp/doc" "$tmp/real" && exit 0
  done
  compare "$tmp/doc" "$tmp/real" "the part of $(basename "$file") shown"
  ;;
output)
  name="$1"
  shift
  block "output: $name" >"$tmp/doc"
  [ -s "$tmp/doc" ] || { echo "$(basename "$doc") shows no output of $name"; exit 1; }
  "$@" </dev/null >"$tmp/raw"
  status=$?
  tr -d '\r' <"$tmp/raw" >"$tmp/real"
  compare "$tmp/doc" "$tmp/real" "the output of $name"
  [ "$status" -eq 0 ] || { echo "$name exited with $status"; exit 1; }
  ;;
examples)
  platform="$1"
  work="$2"
  bin="$3"
  emulator="${4:-}"
  markers="$(grep -E '^<!-- examples: .* -->$' "$doc" | grep -E " $platform( |$)" | sed 's/^<!-- //; s/ -->$//')"
  [ -n "$markers" ] || { echo "$(basename "$doc") has no examples for $platform"; exit 1; }
  # The tools by their names; under an emulator, through it.
  mkdir -p "$tmp/path"
  for tool in wrenfold-conv wrenfold-iconv wrenfold-oid wrenfold-mime wrenfold-asn1 wrenfold-host; do
    if [ -n "$emulator" ]; then
      [ -f "$bin/$tool.exe" ] || continue
      printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$emulator" "$bin/$tool.exe" >"$tmp/path/$tool"
      chmod +x "$tmp/path/$tool"
    elif [ -f "$bin/$tool" ]; then
      ln -s "$bin/$tool" "$tmp/path/$tool"
    fi
  done
  status=0
  echo "$markers" | while IFS= read -r marker; do
    rm -rf "$work"
    mkdir -p "$work"
    block "$marker" >"$tmp/doc"
    : >"$tmp/real"
    grep '^\$ ' "$tmp/doc" | sed 's/^\$ //' | while IFS= read -r command; do
      printf '$ %s\n' "$command" >>"$tmp/real"
      (cd "$work" && PATH="$tmp/path:$PATH" sh -c "$command" </dev/null 2>&1) | tr -d '\r' >>"$tmp/real"
    done
    compare "$tmp/doc" "$tmp/real" "the examples after <!-- $marker -->" || exit 1
  done || status=1
  rm -rf "$work"
  exit $status
  ;;
headers)
  status=0
  for header in "$@"; do
    grep -q -F -e "| \`$header\` |" "$doc" || { echo "$(basename "$doc") does not tell what $header is for"; status=1; }
  done
  exit $status
  ;;
markers)
  root="$doc"
  printf '%s\n' "$@" >"$tmp/checked"
  status=0
  for file in "$root/README.md" "$root"/docs/*.md; do
    [ -f "$file" ] || continue
    name="${file#"$root"/}"
    grep -n -E '^<!-- (help|source|excerpt|output|examples): .* -->$' "$file" >"$tmp/found"
    while IFS= read -r hit; do
      line="${hit%%:*}"
      marker="$(printf '%s\n' "${hit#*:}" | sed 's/^<!-- //; s/ -->$//')"
      case "$marker" in
      examples:*)
        if ! grep -q -x -F "$name: examples" "$tmp/checked" ||
          ! printf '%s\n' "$marker" | grep -q -E ' (native|win32)( |$)'; then
          echo "$name:$line: <!-- $marker --> is run by no test"
          status=1
        fi
        ;;
      *)
        if ! grep -q -x -F "$name: $marker" "$tmp/checked"; then
          echo "$name:$line: <!-- $marker --> is checked by no test"
          status=1
        fi
        ;;
      esac
    done <"$tmp/found"
    # A second marker of the same words would never be read: the first wins.
    cut -d: -f2- "$tmp/found" | sort | uniq -d | while IFS= read -r twice; do
      echo "$name: $twice comes more than once"
    done | grep . && status=1
    # Commands with what they print are shown only where they are run.
    awk -v name="$name" '
      /^```console/ && previous !~ /^<!-- examples: .* -->$/ {
        print name ":" NR ": a console block without an examples marker before it"; bad = 1 }
      { previous = $0 }
      END { exit bad }' "$file" || status=1
  done
  exit $status
  ;;
*)
  echo "readme_check.sh: unknown mode $mode"
  exit 2
  ;;
esac
