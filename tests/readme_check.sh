#!/bin/sh
# Checks README.md against the tools and sources it shows:
#   readme_check.sh help README TOOL COMMAND...
#       the block after "<!-- help: TOOL -->" is what COMMAND -h prints
#   readme_check.sh source README FILE
#       the block after "<!-- source: NAME -->" is FILE, byte for byte
#   readme_check.sh examples README PLATFORM WORK_DIR BIN_DIR [EMULATOR]
#       every block after an "<!-- examples: ... -->" that names PLATFORM,
#       run command by command ("$ " lines) with the tools of BIN_DIR first
#       on the path, prints the lines that follow each command (standard
#       output and standard error together)
# Windows line ends are dropped from what the tools print.
set -u
mode="$1"
readme="$2"
shift 2

# The fenced block that follows the line "<!-- $1 -->".
block() {
  awk -v marker="<!-- $1 -->" '
    state == 0 && $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```/ { exit }
    state == 2 { print }' "$readme"
}

compare() {  # expected-file actual-file what
  if ! cmp -s "$1" "$2"; then
    echo "$(basename "$readme"): $3 differs (- $(basename "$readme"), + real):"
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
  block "help: $tool" >"$tmp/readme"
  [ -s "$tmp/readme" ] || { echo "README.md has no help block for $tool"; exit 1; }
  "$@" -h </dev/null | tr -d '\r' >"$tmp/real"
  compare "$tmp/readme" "$tmp/real" "the help of $tool"
  ;;
source)
  file="$1"
  block "source: $(basename "$file")" >"$tmp/readme"
  [ -s "$tmp/readme" ] || { echo "README.md shows no $(basename "$file")"; exit 1; }
  compare "$tmp/readme" "$file" "the source of $(basename "$file")"
  ;;
examples)
  platform="$1"
  work="$2"
  bin="$3"
  emulator="${4:-}"
  markers="$(grep -E '^<!-- examples: .* -->$' "$readme" | grep -E " $platform( |$)" | sed 's/^<!-- //; s/ -->$//')"
  [ -n "$markers" ] || { echo "README.md has no examples for $platform"; exit 1; }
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
  n=0
  echo "$markers" | while IFS= read -r marker; do
    n=$((n + 1))
    rm -rf "$work"
    mkdir -p "$work"
    block "$marker" >"$tmp/readme"
    : >"$tmp/real"
    grep '^\$ ' "$tmp/readme" | sed 's/^\$ //' | while IFS= read -r command; do
      printf '$ %s\n' "$command" >>"$tmp/real"
      (cd "$work" && PATH="$tmp/path:$PATH" sh -c "$command" </dev/null 2>&1) | tr -d '\r' >>"$tmp/real"
    done
    compare "$tmp/readme" "$tmp/real" "the examples after <!-- $marker -->" || exit 1
  done || status=1
  rm -rf "$work"
  exit $status
  ;;
*)
  echo "readme_check.sh: unknown mode $mode"
  exit 2
  ;;
esac
