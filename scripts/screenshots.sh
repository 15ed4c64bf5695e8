#!/usr/bin/env bash
# Renders every window of the desktop program into docs/screenshots/<name>.png.
# The windows are those registered with QUARLEN_SCREENSHOT_WINDOW in the
# window tests (tests/ui/): the main window and the query windows logged on to
# the stand-ins (the test OCI library's SCOTT, a MongoDB test peer), and a tour
# of the wizards filled with that data (tests/ui/wizard/wizard_tour_test.cpp):
# source, field map with a rename, item map with "To Be Created", summary, a
# finished, a stopped and a failed run; and embedding over the stand-ins' SHOP
# tables (tests/ui/wizard/embed_windows_test.cpp): the Embed dialog of an
# order's lines with their notes one level further, the target page and the
# summary page with that nesting. The screenshot test shows each at its
# own size on Qt's offscreen platform, checks that it fits a 1280x800 screen
# and that nothing is cut off or overlapping, and saves it. A scratch home
# keeps the remembered connections of this machine out of the pictures.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target ui_tests
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$root/docs/screenshots
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen QUARLEN_SCREENSHOT_DIR=$out HOME=$home XDG_CONFIG_HOME=$home/.config \
  "$build/tests/ui_tests" --gtest_filter='Screenshots.*'
ls "$out"/*.png
