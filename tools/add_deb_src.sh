#!/bin/sh
# Adds, as root, deb-src entries beside the deb entries of this machine's
# suites (what `apt-get source` needs), then updates the package lists.
# Exits with apt-get update's status.
set -eu
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    > /etc/apt/sources.list.d/vornal-deb-src.sources
fi
if [ -f /etc/apt/sources.list ]; then
  grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
    > /etc/apt/sources.list.d/vornal-deb-src.list || true
fi
apt-get update -q
