#!/usr/bin/env bash
# The doc names check passes on the project's own pages and, on a small tree,
# fails for each kind of name the code does not have, naming the page and
# the name, while names the code has, allowed words and text that is no code
# name pass.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_doc_names.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! out=$("$check" 2>&1); then fail "the project's pages: $out"; fi

# The small tree: one header with a class and its member, one library.
mkdir -p "$scratch/src/base" "$scratch/docs"
printf 'class TFoo {\n    void Bar();\n};\n' >"$scratch/src/base/foo.h"
printf 'add_library(quarlen_base STATIC foo.cpp)\n' >"$scratch/CMakeLists.txt"

cases=(
  # cited name           expected
  "TFoo                  pass"
  "TFoo::Bar             pass"
  "Bar()                 pass"
  "quarlen_base          pass"
  "base/foo.h            pass"
  "src/base/foo.h        pass"
  "foo.h                 pass"
  "src/<folder>/foo.h    pass"
  "base/*.h              pass"
  "docs/                 pass"
  "snake_case            pass"
  "name=value            pass"
  "TMissing              fail"
  "TFoo::Baz             fail"
  "Gone()                fail"
  "plain_word            fail"
  "base/gone.h           fail"
  "gone.h                fail"
  "src/ui/               fail"
)
for row in "${cases[@]}"; do
  read -r name expected <<<"$row"
  printf 'Some text with `%s` in it.\n' "$name" >"$scratch/docs/page.md"
  out=$("$check" "$scratch" docs/page.md 2>&1)
  status=$?
  if [ "$expected" = pass ] && [ $status -ne 0 ]; then fail "\`$name\` was refused: $out"; fi
  if [ "$expected" = fail ]; then
    [ $status -ne 0 ] || fail "\`$name\` passed"
    grep -qF "docs/page.md: \`$name\`" <<<"$out" || fail "the message does not name \`$name\`: $out"
  fi
done

echo "$(( ${#cases[@]} + 1 - failures )) passed, $failures failed"
[ $failures -eq 0 ]
