#!/usr/bin/env bash
# Builds the libFuzzer targets of the BSON and JSON decoders with clang
# (Debian packages clang-14 and libclang-rt-14-dev), with AddressSanitizer
# and UndefinedBehaviorSanitizer. Output goes to ${1:-build-fuzz}.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/build-fuzz}"
mkdir -p "$out"
cxx="${CXX_FUZZ:-clang++-14}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src" $(pkg-config --cflags libpcre2-8))
sources=("$root"/src/mongo/{variant,guid,memory_stream,bson_document,bson_reader,bson_writer,bson_builder,json_reader,json_writer}.cpp
         "$root"/src/platform/date_time.cpp "$root"/src/base/date_text.cpp "$root"/src/base/date_pattern.cpp)
for target in bson_load_fuzz json_into_bson_fuzz; do
  "$cxx" "${flags[@]}" "$here/$target.cpp" "${sources[@]}" $(pkg-config --libs libpcre2-8) -o "$out/$target"
  echo "built $out/$target"
done
