#!/bin/sh
# Fails when a file of the program includes a folder above its own: the
# layers are util/ < source/ < script/ < console/, and data flows one way.
# Tests may also include tests/ (the shared test helpers).
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
status=0
check() {
  folder=$1
  allowed=$2
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    case "$file" in
      *_test.cc) allowed_here="$allowed tests" ;;
      *) allowed_here=$allowed ;;
    esac
    grep -o '^#include "[^/"]*/' "$file" | sed 's/^#include "//; s/\/$//' | sort -u |
      while read -r included; do
        case " $allowed_here " in
          *" $included "*) ;;
          *) echo "$file includes $included/, which its layer may not"; exit 1 ;;
        esac
      done || status=1
  done
}
check util "util"
check source "util source"
check script "util source script"
check console "util source script console"
[ "$status" -eq 0 ] && echo "Every include follows the layers."
exit "$status"
