#!/usr/bin/env bash
# Runs a command on the current X display with the openbox window manager
# managing it, then stops the manager:  with-window-manager.sh COMMAND [ARGS...]
# Meant to run under xvfb-run. Without openbox the command runs alone, and
# its window manager tests skip themselves (under CI=true they fail).
set -uo pipefail
if ! command -v openbox >/dev/null 2>&1 || [ -z "${DISPLAY:-}" ]; then
  exec "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null' EXIT
# The manager names itself on the root window once it manages the screen.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
EVENTS_TEST_WINDOW_MANAGER=openbox "$@"
