#!/usr/bin/env bash
# Fails when a folder of src/ includes a folder above it, or a sibling on its
# own layer, in the layer order of docs/architecture.md. Reads every
# '#include "..."' and '#include <...>' line of every source file, resolves
# the path as the compiler would (beside the file first for quoted ones, then
# from src/), folds away '.' and '..' and judges where it lands; a path that
# leaves src/ is refused too. Names each offender.
# Usage: scripts/check_layers.sh [SRC_DIR]   (default: the project's src/)
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

# Layer of each folder, from the ground up; a folder may include its own
# files and those of folders on lower layers only.
declare -A layer=(
  [platform]=0
  [base]=1
  [dbaccess]=2 [mongo]=2 [data]=2
  [session]=3
  [convert]=4 [oracle]=4 [dest]=4
  [app]=5
  [ui]=6
  [ui/wizard]=7
  [ui/main]=8
)

# The folder a path below src/ belongs to: its first part, and for the
# windows the sub-folder too (ui/wizard, ui/main); the folders below
# ui/wizard/ (one per page family) belong to ui/wizard.
folder_of() {
  local path=$1 first rest
  first=${path%%/*}
  rest=${path#*/}
  if [ "$first" = ui ] && [ "${rest%%/*}" != "$rest" ]; then
    echo "ui/${rest%%/*}"
  else
    echo "$first"
  fi
}

# Folds '.' and '..' out of a relative path without touching the disk, into
# $normalised; a path that climbs above its start keeps its leading '..' parts.
# (Results go through variables: a subshell per include makes the check slow.)
normalise() {
  local part parts out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..)
        if [ ${#out[@]} -gt 0 ] && [ "${out[-1]}" != .. ]; then
          unset 'out[-1]'
        else
          out+=(..)
        fi
        ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  normalised="${out[*]}"
}

# Prints 'kind path' for each include of a file: kind is q for "..." and a
# for <...>.
includes_of() {
  sed -n -e 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*|q \1|p' \
    -e 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*|a \1|p' "$1" | sort -u
}

# Sets $resolved to the path below src/ that an include of the file at $1
# (below src/) names, or to nothing for a system or library header. A quoted
# include is looked for beside the file first, as the compiler does; one that
# starts with '.' or '..' is always read from there.
resolve() {
  local rel=$1 kind=$2 included=$3 dir=${1%/*}
  resolved=
  if [ "$kind" = q ] && { [ -f "$src/$dir/$included" ] || [ "${included:0:1}" = . ]; }; then
    normalise "$dir/$included"
  else
    normalise "$included"
  fi
  case $normalised in
    ..*) [ "$kind" = a ] || resolved=$normalised ;;  # climbs out of src/
    */*) [ ! -d "$src/${normalised%%/*}" ] || resolved=$normalised ;;
    *) [ ! -f "$src/$normalised" ] || resolved=$normalised ;;
  esac
}

bad=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  [ "${rel%%/*}" != "$rel" ] || continue  # files at the top (main.cpp) may use every layer
  folder=$(folder_of "$rel")
  if [ -z "${layer[$folder]+set}" ]; then
    echo "$rel: folder '$folder' has no layer in scripts/check_layers.sh and docs/architecture.md"
    bad=1
    continue
  fi
  while read -r kind included; do
    resolve "$rel" "$kind" "$included"
    [ -n "$resolved" ] || continue
    if [ "${resolved%%/*}" = .. ]; then
      echo "$rel includes $included, which leaves src/"
      bad=1
      continue
    fi
    used=$(folder_of "$resolved")
    [ "$used" = "$folder" ] && continue
    if [ -z "${layer[$used]+set}" ] || [ "${layer[$used]}" -ge "${layer[$folder]}" ]; then
      echo "$rel includes $used/ (layer ${layer[$used]:-none}), which is not below $folder/ (layer ${layer[$folder]})"
      bad=1
    fi
  done < <(includes_of "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$bad" -ne 0 ]; then
  echo "layer check failed: see the layer order in docs/architecture.md"
  exit 1
fi
echo "layer check passed"
