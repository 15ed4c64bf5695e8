#!/usr/bin/env bash
# The layer check passes on the project's own tree and fails, naming the file,
# on a small tree with an upward include, a sibling include or a folder
# that has no layer, however the include is written (quotes or angle
# brackets, with '..' parts), and on a copy of the project's tree with such an
# include planted in it.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Writes a tree under $scratch/$1 where src/$2 has the include line "#include $3".
tree_with_include() {
  local root=$scratch/$1 file=$2 include=$3
  mkdir -p "$root/platform" "$root/base" "$root/mongo" "$root/data" "$root/session" "$root/app" "$root/$(dirname "$file")"
  printf '#pragma once\n' >"$root/platform/folders.h"
  printf '#pragma once\n' >"$root/mongo/variant.h"
  printf '#pragma once\n' >"$root/data/table_struct.h"
  printf '#pragma once\n' >"$root/session/convert_session.h"
  printf '#pragma once\n' >"$root/app/application.h"
  mkdir -p "$root/ui/wizard/dest" "$root/ui/main"
  printf '#pragma once\n' >"$root/ui/gui_application.h"
  printf '#pragma once\n' >"$root/ui/wizard/wizard_dlg.h"
  printf '#pragma once\n' >"$root/ui/wizard/dest/dest_dlgs.h"
  printf '#pragma once\n' >"$root/ui/main/main_form.h"
  printf '#include <string>\n#include "platform/folders.h"\n#include %s\n' "$include" >"$root/$file"
  echo "$root"
}

if ! out=$("$check" 2>&1); then fail "the project's tree: $out"; fi

cases=(
  # file                         include                            expected
  'base/log.cpp                  "platform/folders.h"               pass'
  'session/model.cpp             "data/table_struct.h"              pass'
  'mongo/bson.cpp                "session/convert_session.h"        fail'
  'session/model.h               "app/application.h"                fail'
  'data/reader.cpp               "mongo/variant.h"                  fail'
  'extra/thing.cpp               "platform/folders.h"               fail'
  'ui/wizard/page.cpp            "ui/gui_application.h"             pass'
  'ui/main/form.cpp              "ui/wizard/wizard_dlg.h"           pass'
  'ui/wizard/page.cpp            "ui/main/main_form.h"              fail'
  'ui/gui.cpp                    "ui/wizard/wizard_dlg.h"           fail'
  # angle brackets: our folders are judged, system and library headers are not
  'session/model.cpp             <data/table_struct.h>              pass'
  'session/model.h               <app/application.h>                fail'
  'ui/gui.cpp                    <ui/wizard/dest/dest_dlgs.h>       fail'
  'base/log.cpp                  <sys/types.h>                      pass'
  'base/log.cpp                  <QWidget>                          pass'
  # paths with '..', from src/ or beside the file
  'app/main_app.cpp              "base/../ui/gui_application.h"     fail'
  'ui/gui.cpp                    "platform/../app/application.h"    pass'
  'app/main_app.cpp              "../ui/gui_application.h"          fail'
  'app/main_app.cpp              "./../session/convert_session.h"   pass'
  'ui/wizard/dest/page.cpp       "../../gui_application.h"          pass'
  'ui/wizard/dest/page.cpp       "../../main/main_form.h"           fail'
  'session/model.cpp             "../../tests/support/scratch.h"    fail'
  'base/log.cpp                  <base/../app/application.h>        fail'
  # the page-family folders of ui/wizard/ are the wizard layer
  'ui/wizard/dest/page.cpp       "ui/wizard/wizard_dlg.h"           pass'
  'ui/main/form.cpp              "ui/wizard/dest/dest_dlgs.h"       pass'
  'ui/wizard/dest/page.cpp       "ui/main/main_form.h"              fail'
)
for row in "${cases[@]}"; do
  read -r file include expected <<<"$row"
  root=$(tree_with_include "case$RANDOM" "$file" "$include")
  out=$("$check" "$root" 2>&1)
  status=$?
  if [ "$expected" = pass ] && [ $status -ne 0 ]; then fail "$file including $include was refused: $out"; fi
  if [ "$expected" = fail ]; then
    [ $status -ne 0 ] || fail "$file including $include passed"
    grep -q "^$file" <<<"$out" || fail "the message does not name $file: $out"
  fi
done

# The project's own tree, copied, with one include planted in a file of a
# low layer; the check names that file.
planted=(
  # file                         include line
  'base/log.cpp                  #include <app/application.h>'
  'base/log.cpp                  #include "base/../ui/gui_application.h"'
  'session/convert_session.cpp   #include "../app/application.h"'
)
for row in "${planted[@]}"; do
  read -r file line <<<"$row"
  root=$scratch/planted$RANDOM
  cp -r "$(dirname "$check")/../src" "$root"
  [ -f "$root/$file" ] || { fail "the project has no $file to plant in"; continue; }
  printf '%s\n' "$line" >>"$root/$file"
  out=$("$check" "$root" 2>&1)
  status=$?
  [ $status -ne 0 ] || fail "$file with $line passed"
  grep -q "^$file includes" <<<"$out" || fail "the message does not name $file for $line: $out"
done

echo "$(( ${#cases[@]} + ${#planted[@]} + 1 - failures )) passed, $failures failed"
[ $failures -eq 0 ]
