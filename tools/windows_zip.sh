#!/bin/sh
# Packs the Windows build into a zip, all in a folder vornal: vornal.exe,
# OLVASSEL.txt (how to start the tool and import its script), the example
# data set and beside it its answer file (every .txt file in the example's
# folder is a table).
#   windows_zip.sh BUILD_FOLDER ZIP
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
zip_path=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/vornal/examples"
cp "$build/vornal.exe" "$stage/vornal/"
# Windows text: a UTF-8 byte-order mark, so that every Notepad shows the
# accents, and CR LF line ends.
{
  printf '\357\273\277'
  sed 's/$/\r/' "$root/tools/OLVASSEL.txt"
} > "$stage/vornal/OLVASSEL.txt"
cp -r "$root/examples/iskola" "$stage/vornal/examples/"
cp "$root/examples/iskola-valaszok.txt" "$stage/vornal/examples/"
mkdir -p "$(dirname "$zip_path")"
rm -f "$zip_path"
zip_abs=$(cd "$(dirname "$zip_path")" && pwd)/$(basename "$zip_path")
(cd "$stage" && zip -q -r "$zip_abs" vornal)
echo "$zip_path: $(du -k "$zip_path" | cut -f1) KiB, vornal.exe $(du -k "$build/vornal.exe" | cut -f1) KiB"
