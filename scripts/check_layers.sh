#!/usr/bin/env bash
# Fails when a folder of src/ includes a folder above it, or a sibling on its
# own layer, in the layer order of docs/architecture.md. Reads the
# '#include "folder/..."' lines of every source file and names each offender.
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
# windows the sub-folder too (ui/wizard, ui/main).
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
  while IFS= read -r included; do
    [ -f "$src/$included" ] || [ -d "$src/${included%%/*}" ] || continue  # system and library headers
    used=$(folder_of "$included")
    [ "$used" = "$folder" ] && continue
    if [ -z "${layer[$used]+set}" ] || [ "${layer[$used]}" -ge "${layer[$folder]}" ]; then
      echo "$rel includes $used/ (layer ${layer[$used]:-none}), which is not below $folder/ (layer ${layer[$folder]})"
      bad=1
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*/[^"]*\)".*|\1|p' "$file" | sort -u)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$bad" -ne 0 ]; then
  echo "layer check failed: see the layer order in docs/architecture.md"
  exit 1
fi
echo "layer check passed"
