#!/usr/bin/env bash
# Loads every session file of tests/fixtures/sessions/ with the program's
# classes, saves it again over itself, and shows what changed: nothing, when
# loading and saving keep every key, its value and its place.
# Usage: scripts/round_trip_session_fixtures.sh [BUILD_DIR]   (default: build/)
# Needs app_tests built and the MongoDB test peers installed; fails when the
# round trip could not run, or changed a file (git diff --stat names it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUARLEN_BUILD_DIR:-$root/build}}
fixtures=tests/fixtures/sessions
cd "$root"
if [[ -n $(git ls-files --others --exclude-standard -- "$fixtures") ]]; then
  echo "Commit the new fixtures first; git diff does not see untracked files." >&2
  exit 1
fi
status=0
output=$(QUARLEN_REWRITE_SESSION_FIXTURES=1 "$build/tests/app_tests" \
  --gtest_filter='SessionFileRoundTrip.*' 2>&1) || status=$?
echo "$output" | grep -E '^\[( fixture |  SKIPPED |  FAILED )' || true
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "The round trip did not run." >&2
  exit 1
fi
git diff --stat --exit-code -- "$fixtures" || status=1
if ((status == 0)); then echo "Every session fixture was written back unchanged."; fi
exit "$status"
