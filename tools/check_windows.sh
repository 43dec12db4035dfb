#!/bin/sh
# Compiles the Windows platform code, and the program's code that needs
# neither uchardet nor ICU, with the mingw-w64 cross compiler. The objects
# go to the folder given as the first argument (build-windows by default).
set -eu
cd "$(dirname "$0")/.."
compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null 2>&1 || compiler=x86_64-w64-mingw32-g++
out=${1:-build-windows}
mkdir -p "$out"
for source in console/platform_win32.cc console/console_win32.cc console/escapes.cc console/console.cc console/pass.cc console/main.cc \
              console/setup_dialogue.cc console/table_dialogue.cc console/key_dialogue.cc \
              console/relation_dialogue.cc console/options.cc util/file.cc util/file_win32.cc \
              util/disk.cc util/disk_win32.cc util/reason.cc util/reason_win32.cc \
              util/parallel.cc source/raw_file.cc \
              script/writer.cc script/values.cc script/inserts.cc script/table.cc \
              script/setup.cc script/names.cc script/keys.cc script/relations.cc \
              script/key_check.cc; do
  echo "  $compiler $source"
  "$compiler" -std=c++20 -Wall -Wextra -Werror -I. -c "$source" \
    -o "$out/$(basename "$source" .cc).o"
done
echo "The Windows platform code compiles."
