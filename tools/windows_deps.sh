#!/bin/sh
# Builds, once, the static Windows (x86_64, mingw-w64) libraries that the
# Windows build links: ICU, uchardet and GoogleTest, each from Debian's own
# source package of the version installed here for Linux, so that both
# builds give the same answers. They go to a cache folder outside the
# checkout, named by their versions, and later builds reuse them:
#
#   ${VORNAL_CACHE:-~/.cache/vornal}/windows-x64/icu-V-uchardet-V-gtest-V/
#
# ICU's data is trimmed to what the program uses (the converters of every
# encoding the detector names, the root and Hungarian collation): the whole
# data library is about 30 MB.
#
# Prints the folder on its last line (standard output). The progress, one
# line for each library built, goes to standard error; what the compilers
# and configure scripts say goes to a log file whose path it prints.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VORNAL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornal}
host=x86_64-w64-mingw32
jobs=$(nproc 2>/dev/null || echo 2)

version_of() { dpkg-query -W -f='${source:Version}' "$1"; }
icu_version=$(version_of libicu-dev)
uchardet_version=$(version_of libuchardet-dev)
gtest_version=$(version_of googletest)
prefix=$cache/windows-x64/icu-$icu_version-uchardet-$uchardet_version-gtest-$gtest_version
if [ -f "$prefix/complete" ]; then
  echo "$prefix"
  exit 0
fi

# apt-get source needs deb-src entries for the suites this machine uses.
if [ -z "$(apt-cache showsrc icu 2>/dev/null)" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The Windows build needs Debian's source packages: add deb-src entries" >&2
    echo "for your suites to /etc/apt/sources.list(.d), then: sudo apt-get update" >&2
    exit 1
  fi
  echo "Adding deb-src entries beside the deb entries of this machine" >&2
  "$root/tools/add_deb_src.sh" >&2
fi

work=$cache/windows-x64/work
log=$cache/windows-x64/build.log
mkdir -p "$cache/windows-x64"
: > "$log"
echo "Building ICU, uchardet and GoogleTest for Windows, once (about 20 minutes on two cores)." >&2
echo "The compilers' output: $log" >&2
# One line a library: its name now, how long it took when it is done.
started=0
begin() {
  started=$(date +%s)
  printf '  %s ... ' "$1" >&2
}
done_step() {
  seconds=$(( $(date +%s) - started ))
  if [ "$seconds" -lt 90 ]; then
    echo "done in $seconds s" >&2
  else
    echo "done in $(( (seconds + 30) / 60 )) min" >&2
  fi
  started=0
}
failed() {
  status=$?
  [ "$status" -eq 0 ] && return
  [ "$started" -ne 0 ] && echo "failed" >&2
  echo "The Windows libraries could not be built; the end of $log:" >&2
  tail -n 20 "$log" >&2
}
trap failed EXIT
rm -rf "$prefix"
mkdir -p "$work" "$prefix/bin"
cd "$work"
# dpkg-source unpacks and applies Debian's patches. A native build left
# by an interrupted run is reused.
if [ ! -f native/complete ]; then
  rm -rf "$work"/* 
  begin "Debian's sources of ICU and uchardet"
  apt-get source -q "icu=$icu_version" "uchardet=$uchardet_version" >> "$log" 2>&1
  done_step
fi
icu_source=$(find "$work" -maxdepth 1 -type d -name 'icu-*' | head -n 1)/source
uchardet_source=$(find "$work" -maxdepth 1 -type d -name 'uchardet-*' | head -n 1)

if [ ! -f native/complete ]; then
  begin "1/4 ICU native (its tools serve the cross build)"
  mkdir -p native && cd native
  {
    "$icu_source/configure" --disable-tests --disable-samples --disable-extras \
      --disable-layoutex --disable-icuio
    make -j "$jobs"
  } >> "$log" 2>&1
  touch complete
  cd "$work"
  done_step
else
  echo "  1/4 ICU native: kept from an earlier run" >&2
fi
# The cross build starts from the source's own data each time.
rm -rf cross uchardet gtest full
[ -f data-original.dat ] && cp data-original.dat "$icu_source"/data/in/icudt*l.dat

icupkg() { LD_LIBRARY_PATH="$work/native/lib" "$work/native/bin/icupkg" "$@"; }
data=$(ls "$icu_source"/data/in/icudt*l.dat)
[ -f data-original.dat ] || cp "$data" data-original.dat
icupkg -l "$data" > items.txt 2>> "$log"
"$root/tools/icu_data_keep.sh" < items.txt > keep.txt
grep -v -x -F -f keep.txt items.txt > remove.txt
mkdir full
cp "$data" full/
icupkg -r remove.txt "full/$(basename "$data")" "$data" >> "$log" 2>&1
echo "ICU's data: kept $(wc -l < keep.txt) of $(wc -l < items.txt) items, $(du -k "$data" | cut -f1) KiB" >> "$log"

begin "2/4 ICU cross (for Windows, its data trimmed to $(wc -l < keep.txt) items)"
mkdir cross && cd cross
{
  "$icu_source/configure" --host=$host --with-cross-build="$work/native" \
    --enable-static --disable-shared --disable-tools --disable-tests --disable-samples \
    --disable-extras --disable-layoutex --disable-icuio --with-data-packaging=static \
    --prefix="$prefix" CC=$host-gcc-posix CXX=$host-g++-posix \
    CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" CPPFLAGS=-DU_STATIC_IMPLEMENTATION
  make -j "$jobs"
  make install
} >> "$log" 2>&1
cd "$work"
done_step

begin "3/4 uchardet"
{
  cmake -S "$uchardet_source" -B uchardet -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_CXX_COMPILER=$host-g++-posix \
    -DCMAKE_BUILD_TYPE=Release -DTARGET_ARCHITECTURE=x86_64 -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_BINARY=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
  cmake --build uchardet -j "$jobs"
  cmake --install uchardet
} >> "$log" 2>&1
done_step

# From the sources Debian ships in /usr/src/googletest.
begin "4/4 GoogleTest"
{
  cmake -S /usr/src/googletest -B gtest -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_CXX_COMPILER=$host-g++-posix \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
  cmake --build gtest -j "$jobs"
  cmake --install gtest
} >> "$log" 2>&1
done_step

cd "$cache"
rm -rf "$work"
touch "$prefix/complete"
echo "The Windows libraries are ready: $prefix" >&2
echo "$prefix"
