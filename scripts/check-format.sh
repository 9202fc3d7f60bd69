#!/usr/bin/env bash
# Checks that every C++ file of ours reads as .clang-format says; names the
# files that differ and how to fix them. Exits non-zero when any differs.
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

# Files not yet added count too: a new file is formatted before its first commit.
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' ':!tests/data/**')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One run over all files (a run per file spends most of its time starting up);
# each place that differs is reported as "FILE:LINE:COLUMN: error: ...".
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1 >/dev/null) || status=$?
mapfile -t differ < <(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format.*/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ ${#differ[@]} -eq 0 ]; then
    printf '%s\n' "$report" >&2
    echo "clang-format failed" >&2
    exit 1
fi
if [ ${#differ[@]} -gt 0 ]; then
    echo "These files are not formatted as .clang-format says (scripts/check-format.sh --fix formats them):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "Format: ${#files[@]} files as .clang-format says."
