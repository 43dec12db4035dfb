#!/bin/sh
# vornal.exe in a Wine console window, as a user sees it: in a virtual X
# display of its own, on a copy of examples/iskola, with the answers typed
# by xdotool and the folder chosen in the folder dialog. A screenshot of
# the window, after a rejected answer has been asked again, is kept in the
# build folder (console-screenshot.png) and checked: the accented banner
# reads right (OCR), the banner's red background is there, and no escape
# sequence shows as text. The run must write the script. Then an unknown
# argument in a window of its own: the window waits for Enter.
#   windows_console.sh WINDOWS_BUILD
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
exe="$build/vornal.exe"
shot="$build/console-screenshot.png"
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vornal/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
work=$(mktemp -d)
xvfb=""
console=""
cleanup() {
  [ -n "$console" ] && kill "$console" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to fd 3.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "   Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Fails, keeping what the screen showed (console-failure.png).
fail() {
  echo "   $*"
  xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$build/console-failure.png" 2> /dev/null || true
  echo "   the screen: $build/console-failure.png"
  exit 1
}

# Waits until a window whose name matches $1 exists (with "visible": is
# mapped on screen; with "gone": until none exists); at most $2 seconds.
wait_window() {
  pattern=$1
  seconds=$2
  state=${3:-there}
  only=""
  [ "$state" = visible ] && only=--onlyvisible
  for _ in $(seq $((seconds * 2))); do
    # shellcheck disable=SC2086
    if xdotool search $only --name "$pattern" > /dev/null 2>&1; then
      [ "$state" != gone ] && return 0
    else
      [ "$state" = gone ] && return 0
    fi
    sleep 0.5
  done
  return 1
}

# The screen as text, read by OCR: three times larger, smoothly (the
# console's bitmap font, enlarged by whole pixels, misreads), then the
# bright letters (white, yellow) black on white. Read at two thresholds,
# one after the other: at one of them tesseract may take the accents of
# the banner's capitals (Á, É) for stray dots, at the other not, and which
# one depends on the tesseract build; the letters are on the screen when
# either reading shows them.
screen_text() {
  xwd -root -silent | xwdtopnm 2> /dev/null | ppmtopgm | pamscale 3 -filter=triangle \
    > "$work/ocr.pgm" 2> /dev/null
  for threshold in 0.5 0.4; do
    pgmtopbm -threshold -value "$threshold" "$work/ocr.pgm" | pnminvert |
      pnmtopng > "$work/ocr.png" 2> /dev/null
    tesseract "$work/ocr.png" - -l hun --psm 6 2> /dev/null
  done
}

# Waits until the screen, read by OCR, shows $1; at most $2 seconds. What
# was read last is left in $text.
wait_text() {
  end=$(($(date +%s) + $2))
  while :; do
    text=$(screen_text)
    case "$text" in *"$1"*) return 0 ;; esac
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.5
  done
}

# Waits until the window $1 is drawn: two pictures of it, a fifth of a
# second apart, are the same; at most $2 seconds.
wait_drawn() {
  previous=""
  end=$(($(date +%s) + $2))
  while [ "$(date +%s)" -lt "$end" ]; do
    current=$(xwd -id "$1" -silent 2> /dev/null | cksum)
    [ -n "$previous" ] && [ "$current" = "$previous" ] && return 0
    previous=$current
    sleep 0.2
  done
  return 1
}

# Keys go to the console window: the focus, and the pointer (with no
# window manager, X may give them to the window under it), there.
focus_console() {
  window=$(xdotool search --name 'vornal\.exe' | head -n 1)
  xdotool mousemove --window "$window" 100 100
  xdotool windowfocus "$window" 2> /dev/null || true
}

type_line() {
  xdotool type --delay 40 "$1"
  xdotool key Return
}

mkdir "$work/iskola"
cp "$root/examples/iskola"/* "$work/iskola/"
cd "$work/iskola"

echo "   a session typed into the console window"
wine wineconsole "$exe" > "$work/wine.log" 2>&1 &
console=$!
wait_window 'vornal\.exe' 120 || fail "no console window"
wait_text "neve:" 120 || fail "no question for the database's name; the window reads:
$text"
focus_console
type_line iskola
wait_window 'FORR' 120 || fail "no folder dialog"
# The dialog's file name field, at its bottom, once the dialog is on
# screen: the folder's path there, and Enter. A dialog still drawing
# itself may miss it: tried again while it stays open.
for attempt in 1 2 3 4; do
  wait_window 'FORR' 60 visible || break
  dialog=$(xdotool search --onlyvisible --name 'FORR' | head -n 1)
  [ -n "$dialog" ] || break
  wait_drawn "$dialog" 30 || true
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool windowfocus "$dialog" 2> /dev/null || true
  xdotool mousemove $((X + WIDTH - 200)) $((Y + HEIGHT - 42)) click 1
  xdotool key ctrl+a BackSpace
  type_line "Z:$(printf '%s' "$work/iskola" | tr '/' '\\')"
  wait_window 'FORR' 10 gone && break
done
wait_window 'FORR' 1 gone || fail "the folder dialog did not close"
focus_console
wait_text "adjunk" 120 || fail "no question after the folder; the window reads:
$text"
# A rejected answer: the prompt is asked again in place.
type_line x
wait_text "Hibás adat" 60 || true
xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$shot"
printf '%s\n' "$text" > "$build/console-screenshot.txt"
echo "   screenshot: $shot"
for expected in "Digitális kultúra - ADATBÁZIS-KEZELÉS" "VORNAL - TXT táblák MariaDB-be" \
                "Adatbázis neve: iskola" "Hibás adat"; do
  case "$text" in
    *"$expected"*) ;;
    *) fail "the screenshot does not show \"$expected\"; it reads:
$text" ;;
  esac
done
if printf '%s\n' "$text" | grep -E -q '\[[0-9;]*[mAK]'; then
  fail "the screenshot shows escape sequences as text:
$text"
fi
# Wine's console draws the red background as (128, 0, 0): the three bars
# are 48 cells of 8 by 16 pixels each, less their letters.
red=$(pngtopnm "$shot" | ppmhist -noheader | awk '$1 == 128 && $2 == 0 && $3 == 0 { print $5 }')
[ "${red:-0}" -ge 10000 ] || fail "the banner's red background is missing (${red:-0} red pixels)"
echo "   the banner reads right on its red background, no escape sequence shows"

type_line 0
type_line i
for _ in jegy osztaly tanulo; do type_line 0; done
type_line n
wait_text "konvert" 120 || fail "no question for another pass; the window reads:
$text"
xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$build/console-screenshot-end.png"
type_line n
wait_window 'vornal\.exe' 120 gone || fail "vornal.exe did not end"
wait "$console" || true
console=""
[ -f "$work/iskola/iskola.sql" ] || fail "no script written"
echo "   the session wrote iskola.sql"

echo "   an unknown argument in a window of its own"
wine wineconsole "$exe" --nincs > "$work/wine.log" 2>&1 &
console=$!
wait_window 'vornal\.exe' 120 || fail "no console window"
wait_text "Entert" 60 || fail "no wait for Enter; the window reads:
$text"
case "$text" in
  *"ismeretlen argumentum"*) ;;
  *) fail "no message; the window reads:
$text" ;;
esac
focus_console
xdotool key Return
wait_window 'vornal\.exe' 30 gone || fail "the window stayed after Enter"
wait "$console" || true
console=""
echo "   the window waits for Enter, and closes after it"
