#!/bin/sh
# Fetches, once, Debian's source package of the uchardet installed here
# (apt-get source), for its own test files (test/<language>/<encoding>.txt),
# into a cache folder outside the checkout:
#
#   ${VORNAL_CACHE:-~/.cache/vornal}/uchardet-V/
#
# Prints the test folder on its last line (standard output), or nothing
# when the sources cannot be had (no deb-src entries and not root, no
# network): the test that reads them then skips with one line.
set -u
cache=${VORNAL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornal}
version=$(dpkg-query -W -f='${source:Version}' libuchardet-dev 2>/dev/null) || exit 0
folder=$cache/uchardet-$version
found() { find "$folder" -mindepth 2 -maxdepth 2 -type d -name test -path '*/uchardet-*/test' | head -n 1; }
if [ -n "$(found 2>/dev/null)" ]; then
  found
  exit 0
fi
# apt-get source needs deb-src entries for the suites this machine uses.
if [ -z "$(apt-cache showsrc uchardet 2>/dev/null)" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "uchardet's test files: no deb-src entries to fetch its sources from" >&2
    exit 0
  fi
  "$(dirname "$0")/add_deb_src.sh" > /dev/null 2>&1 || true
fi
command -v dpkg-source > /dev/null 2>&1 || { echo "uchardet's test files: dpkg-source missing (dpkg-dev)" >&2; exit 0; }
mkdir -p "$folder.part" && rm -rf "$folder.part"/* &&
  (cd "$folder.part" && apt-get source -q "uchardet=$version" > /dev/null 2>&1) &&
  rm -rf "$folder" && mv "$folder.part" "$folder" ||
  { rm -rf "$folder.part"; echo "uchardet's test files: apt-get source uchardet failed" >&2; exit 0; }
found
