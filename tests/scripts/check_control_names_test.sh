#!/usr/bin/env bash
# The control name check passes on the project's own tree, and on a small tree
# with one constants header it refuses, naming the file, each way of writing a
# control name again outside the header, while it lets captions, comments and
# a test's own fixture names be.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_control_names.py"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A tree under $scratch/$1 with one family header and the line $3 in file $2
# (or, when $2 is the header, that line added to the header).
tree_with_line() {
  local root=$scratch/$1 file=$2 line=$3
  mkdir -p "$root/src/ui" "$root/tests/ui" "$root/$(dirname "$file")"
  cat >"$root/src/ui/page_control_names.h" <<'EOF'
#pragma once
namespace quarlen::page_controls {
inline constexpr const char* btnGo = "btnGo";
inline constexpr const char* Ok = "Ok";
}  // namespace quarlen::page_controls
EOF
  printf '%s\n' "$line" >>"$root/$file"
  echo "$root"
}

if ! out=$("$check" 2>&1); then fail "the project's tree: $out"; fi

cases=(
  # expected | file | line
  'pass|src/ui/page.cpp|button->setObjectName(page_controls::btnGo);'
  'fail|src/ui/page.cpp|button->setObjectName("btnGo");'
  'fail|src/ui/page.cpp|Go = FindRequired<QPushButton>(form, "btnGo");'
  'fail|src/ui/page.cpp|auto* label = NewLabel("lblNotYetDefined", "Caption");'
  'fail|src/ui/page.cpp|ok->setObjectName("Ok");'
  'pass|src/ui/page.cpp|QPushButton* ok = buttons->addButton("Ok", QDialogButtonBox::AcceptRole);'
  'pass|src/ui/page.cpp|// The "btnGo" button starts the page.'
  'fail|tests/ui/page_test.cpp|Press(window, "btnGo");'
  'fail|tests/ui/page_test.cpp|Control<QPushButton>(*window, "Ok")->click();'
  'pass|tests/ui/page_test.cpp|EXPECT_EQ(button->text(), "Ok");'
  'pass|tests/ui/page_test.cpp|AddControl<QLineEdit>(form, "edtFixtureOnly");'
  'fail|src/ui/page_control_names.h|inline constexpr const char* btnGoAgain = "btnGo";'
  'fail|src/ui/other_control_names.h|inline constexpr const char* btnGo = "btnGo";'
)
for row in "${cases[@]}"; do
  IFS='|' read -r expected file line <<<"$row"
  root=$(tree_with_line "case$RANDOM$RANDOM" "$file" "$line")
  out=$("$check" "$root" 2>&1)
  status=$?
  if [ "$expected" = pass ] && [ $status -ne 0 ]; then fail "$file: '$line' was refused: $out"; fi
  if [ "$expected" = fail ]; then
    [ $status -ne 0 ] || fail "$file: '$line' passed"
    grep -q "$file" <<<"$out" || fail "the message does not name $file: $out"
  fi
done

echo "$(( ${#cases[@]} + 1 - failures )) passed, $failures failed"
[ $failures -eq 0 ]
