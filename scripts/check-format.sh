#!/usr/bin/env bash
# Checks that every C++ file of ours reads as .clang-format says; names the
# files that differ and how to fix them. Exits non-zero when any differs.
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!tests/data/**')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
differ=()
for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
    echo "These files are not formatted as .clang-format says (scripts/check-format.sh --fix formats them):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "Format: ${#files[@]} files as .clang-format says."
