#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/build.sh) and runs each once over every
# committed input: its seed corpus (tests/fuzz/corpus/<target>/) and the
# inputs that once found a fault (tests/fuzz/regressions/<target>/). Any
# sanitizer report, crash or failed check fails the replay. Build folder:
# ${1:-build-fuzz}.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build-fuzz}
"$here/build.sh" "$build"
status=0
for program in "$build"/tests/fuzz/*_fuzz; do
  target=$(basename "$program" _fuzz)
  inputs=()
  for folder in "$here/corpus/$target" "$here/regressions/$target"; do
    [ -d "$folder" ] && while IFS= read -r -d '' file; do inputs+=("$file"); done \
      < <(find "$folder" -type f -print0 | sort -z)
  done
  if [ ${#inputs[@]} -eq 0 ]; then
    echo "fuzz replay: no inputs for $target" >&2
    status=1
    continue
  fi
  if "$program" -timeout=20 "${inputs[@]}" >"$build/$target.replay.log" 2>&1; then
    echo "fuzz replay: $target: ${#inputs[@]} inputs pass"
  else
    echo "fuzz replay: $target FAILED (see $build/$target.replay.log)" >&2
    tail -n 40 "$build/$target.replay.log" >&2
    status=1
  fi
done
exit $status
