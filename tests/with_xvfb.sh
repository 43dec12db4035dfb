#!/bin/sh
# Runs a command in a fresh virtual X display, without a window manager.
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" "$@"
