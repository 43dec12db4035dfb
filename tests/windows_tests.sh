#!/bin/sh
# The Windows build, proven under Wine:
# 1. the test program (every test that is not about one platform, and the
#    console writer on a screen buffer of its own), in a virtual X display:
#    Wine's consoles need one;
# 2. vornal.exe end to end, with piped answers, on examples/iskola and every
#    data set of the real exam tables (where ../shared/realdata is there),
#    in a folder whose path holds accents and spaces: each script must equal
#    the Linux build's, byte for byte, once LF is CR LF;
# 3. the iskola script of vornal.exe imported into a private MariaDB
#    server: it must read back as the Linux build's script does;
# 4. vornal.exe in a Wine console window, with typed answers and a
#    screenshot (tests/windows_console.sh).
#   windows_tests.sh WINDOWS_BUILD LINUX_BUILD
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
realdata=${VORNAL_REALDATA:-$root/../shared/realdata}
work=$(mktemp -d)
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vornal/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$root/tests/mariadb_server.sh" stop "$work/mariadb" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Every run has a time limit: a program that waits for ever fails the test.
echo "1. The test program under Wine"
"$root/tests/with_xvfb.sh" timeout 1200 wine "$windows/vornal_tests.exe" --gtest_brief=1

echo "2. vornal.exe end to end"
# The Windows path of a Linux path: Wine's drive Z: is the root.
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
folder="$work/Érettségi 2024 ő"
sets="$root/examples/iskola"
if [ -d "$realdata" ]; then
  for set in "$realdata"/*/; do sets="$sets ${set%/}"; done
else
  echo "   the real exam tables are skipped: no folder $realdata (VORNAL_REALDATA=/path points elsewhere)"
fi
count=0
for set in $sets; do
  name=$(basename "$set")
  for side in linux windows; do
    mkdir -p "$folder/$side/$name"
    cp "$set"/* "$folder/$side/$name/"
    # A key on every table's first field where it may be one, as a user
    # would choose; no generated keys; no relationships.
    answers="adatok\n"
    if [ "$side" = linux ]; then
      answers="$answers$folder/$side/$name\n0\ni\n"
    else
      answers="$answers$(windows_path "$folder/$side/$name" | sed 's/\\/\\\\/g')\n0\ni\n"
    fi
    for file in $(cd "$set" && ls | LC_ALL=C sort); do
      case "$file" in *.[tT][xX][tT]*) answers="${answers}0\n" ;; esac
    done
    answers="${answers}n\nn\n"
    if [ "$side" = linux ]; then
      printf "$answers" | timeout 300 "$linux/vornal" > "$work/$name.linux.out"
    else
      printf "$answers" | timeout 300 wine "$windows/vornal.exe" > "$work/$name.windows.out"
    fi
  done
  sed 's/$/\r/' "$folder/linux/$name/adatok.sql" > "$work/expected.sql"
  if ! cmp -s "$work/expected.sql" "$folder/windows/$name/adatok.sql"; then
    echo "   $name: the Windows script differs from the Linux one"
    diff "$work/expected.sql" "$folder/windows/$name/adatok.sql" | head -5
    exit 1
  fi
  count=$((count + 1))
done
echo "   $count data sets: every script equals the Linux build's, with CR LF"

echo "3. The Windows script of iskola in MariaDB"
"$root/tests/mariadb_server.sh" start "$work/mariadb" > /dev/null
client() { mariadb --no-defaults --socket="$work/mariadb/mysqld.sock" --user=root "$@"; }
sed 's/`adatok`/`adatok_linux`/' "$folder/linux/iskola/adatok.sql" | client
sed 's/`adatok`/`adatok_windows`/' "$folder/windows/iskola/adatok.sql" | client
for table in jegy osztaly tanulo; do
  for db in adatok_linux adatok_windows; do
    client --batch --default-character-set=utf8mb4 \
      -e "SELECT * FROM \`$db\`.\`$table\` ORDER BY 1" > "$work/$db.$table"
  done
  cmp "$work/adatok_linux.$table" "$work/adatok_windows.$table"
done
echo "   iskola reads back the same from both scripts"

echo "4. vornal.exe in a Wine console window"
"$root/tests/windows_console.sh" "$windows"
