#!/usr/bin/env bash
# Fails when a page of docs/ cites in backticks a code name that the code does
# not have, so that the pages cannot drift from the code. Names each miss as
# "page: `name`".
#   - a path (holding "/" or ending in a file extension) must exist from the
#     project's root or from src/; a bare file name anywhere under src/; "*"
#     and a "<placeholder>" match any part of a name;
#   - an identifier (Name, Class::Member, Name()) must occur as a word in
#     src/ or in a CMakeLists.txt (library and program names); for
#     Class::Member both words;
#   - anything else in backticks (formats, command lines, quoted forms) is
#     not a code name and is not checked.
# Plain words in backticks that are neither code nor a path of the project
# are listed in ALLOWED below; keep that list short.
# Usage: scripts/check_doc_names.sh [ROOT [PAGE...]]
#        (default: the project, docs/architecture.md and docs/glossary.md)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
shift || true
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(docs/architecture.md docs/glossary.md)

ALLOWED=(
  config.ini  # the user's settings file, not part of the tree
  snake_case  # the file naming style
)

words=$(mktemp)
trap 'rm -f "$words"' EXIT
# Every identifier of the code, once.
{
  grep -rhoE '[A-Za-z_][A-Za-z0-9_]*' "$root/src" 2>/dev/null || true
  find "$root" -name CMakeLists.txt -not -path '*/build*' -exec grep -hoE '[A-Za-z_][A-Za-z0-9_]*' {} + || true
} | sort -u >"$words"

allowed() {
  local name
  for name in "${ALLOWED[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}

is_word() { grep -qxF -- "$1" "$words"; }

# True when a path exists, placeholders and "*" matching any part of a name.
path_exists() {
  local pattern=$1 base
  pattern=$(sed -E 's/<[^>]*>/*/g' <<<"$pattern")
  pattern=${pattern%/}
  for base in "$root" "$root/src"; do
    compgen -G "$base/$pattern" >/dev/null && return 0
  done
  if [[ $pattern != */* ]]; then
    [ -n "$(find "$root/src" -name "$pattern" -print -quit)" ] && return 0
  fi
  return 1
}

identifier_exists() {
  local name=${1%()} part
  name=$(sed -E 's/<[^>]*>//g' <<<"$name")
  for part in ${name//::/ }; do is_word "$part" || return 1; done
}

misses=0
for page in "${pages[@]}"; do
  while IFS= read -r name; do
    allowed "$name" && continue
    if [[ $name =~ ^[A-Za-z0-9_.*\<\>/-]+$ && ($name == */* || $name =~ \.[a-z]+$) ]]; then
      path_exists "$name" && continue
    elif [[ $name =~ ^[A-Za-z_\<][A-Za-z0-9_\<\>]*(::[A-Za-z_][A-Za-z0-9_]*)*(\(\))?$ ]]; then
      identifier_exists "$name" && continue
    else
      continue
    fi
    echo "$page: \`$name\`"
    misses=$((misses + 1))
  done < <(grep -oE '`[^`]+`' "$root/$page" | tr -d '`' | sort -u)
done

if [ $misses -gt 0 ]; then
  echo "$misses names cited by the pages above are not in the code" >&2
  exit 1
fi
echo "doc names check passed"
