#!/usr/bin/env bash
# Formats the tree's C++ with its .clang-format, or with --check only says which files differ
# (and fails). The test command runs the check.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/format.sh [--check]   formats every C++ file git tracks (--check: lists"
    echo "the files that differ from .clang-format and fails, changing nothing)"
    exit 0 ;;
esac
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --check ]; then
  if ! report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
    grep -oE '^[^: ]+:[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u |
      sed 's/^/not formatted: /' >&2
    echo "run tools/dev/format.sh to format them" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files as .clang-format has them"
else
  clang-format -i "${files[@]}"
fi
