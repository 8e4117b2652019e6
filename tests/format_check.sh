#!/bin/sh
# Every C++ source of the project is laid out as .clang-format says, so that
# an editor's formatting changes nothing. Run as: format_check.sh PROJECT_DIR
set -u
cd "$1" || exit 1
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup installs it)"; exit 1; }
files=$(find src tools tests bench fuzz -name '*.cpp' -o -name '*.c' -o -name '*.h' | sort)
[ -n "$files" ] || { echo "no sources found under $1"; exit 1; }
# --Werror makes each file that would change a failure, named with its lines.
echo "$files" | xargs clang-format --dry-run --Werror
