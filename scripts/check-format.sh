#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree differs from what the
# repository's .clang-format makes of it. With --fix, formats them instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "clang-format no está instalado: ejecute scripts/setup.sh" >&2
  exit 1
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "Sin formato (scripts/check-format.sh --fix los corrige):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
