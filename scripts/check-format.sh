#!/usr/bin/env bash
# Checks that every C and C++ source of the repository (tracked, or new and
# not ignored) is formatted as .clang-format says, as the files are now on
# disk; lists each one that drifts with the change clang-format would make.
#
#   scripts/check-format.sh          check (clang-format --dry-run -Werror)
#   scripts/check-format.sh --fix    format the drifting files in place
# The repository is formatted by clang-format 14 (Debian 12's), which is used
# when present; CLANG_FORMAT names another.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || echo clang-format)}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format.sh: $clang_format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
  *) echo "check-format.sh: unknown argument $1" >&2; exit 2 ;;
esac

patterns=('*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t listed < <(git ls-files --cached --others --exclude-standard -- "${patterns[@]}")
else
  mapfile -t listed < <(find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cc' \
    -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print | sed 's|^\./||')
fi
files=()
for file in "${listed[@]}"; do
  [ -f "$file" ] && files+=("$file")  # a tracked file removed from disk is no source
done

# One clang-format per file, in parallel; the names of those that drift.
mapfile -t drifting < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' \
    "$clang_format" | sort)

if [ ${#drifting[@]} -gt 0 ] && [ $fix -eq 1 ]; then
  "$clang_format" -i "${drifting[@]}"
  echo "format: formatted ${#drifting[@]} of ${#files[@]} files: ${drifting[*]}"
  exit 0
fi
for file in "${drifting[@]}"; do
  echo "format: $file drifts from .clang-format:"
  "$clang_format" "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
done
echo "format: ${#files[@]} files checked, ${#drifting[@]} drift$([ ${#drifting[@]} -gt 0 ] &&
  echo ' (scripts/check-format.sh --fix formats them)')"
[ ${#drifting[@]} -eq 0 ]
