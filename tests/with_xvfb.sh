#!/usr/bin/env bash
# Runs a command in a virtual X display of its own, without a window manager.
# Xvfb picks a free display number itself and reports it (-displayfd), so
# two runs at once, or another X server on the machine, never collide.
# -noreset: without it the server starts afresh each time its last client
# leaves, between two tests or right after setxkbmap; it then forgets the
# keyboard and refuses the clients that come in the meantime ("cannot open
# display").
set -u
dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
number=$(tr -dc 0-9 < "$dir/display")
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
# A Hungarian keyboard has every accented letter the tests type on a key of
# its own: xdotool then never remaps a spare key while it types, which loses
# letters on a busy machine.
setxkbmap hu 2>/dev/null || true
"$@"
