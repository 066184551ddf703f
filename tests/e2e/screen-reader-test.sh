#!/usr/bin/env bash
# The built program on the demo database in a virtual X display with the
# accessibility bus on, read as a screen reader reads it (AT-SPI through
# pyatspi): screen-reader-test.sh PROGRAM ADMIN [reader-first]
# With reader-first the reader runs before the program starts, as one that
# runs from the login on: the desktop's accessibility flags are on, and the
# program finds them (Qt's bridge is not forced on).
# Without its tools the test is skipped (exit 77), and fails under CI=true.
set -uo pipefail
PROGRAM="$1"
ADMIN="$2"
ORDER="${3:-program-first}"
HERE="$(cd "$(dirname "$0")" && pwd)"

missing=()
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb-run)
command -v dbus-launch >/dev/null 2>&1 || missing+=("dbus-launch (dbus-x11)")
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=("at-spi-bus-launcher (at-spi2-core)")
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || missing+=("pyatspi (python3-pyatspi)")
. "$HERE/../support/skip-or-fail-in-ci.sh"
[ ${#missing[@]} -eq 0 ] || skip_or_fail_in_ci screen-reader-test "${missing[*]}"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export EVENTS_ENGINE_CONFIG="$WORK/engine.ini"
"$ADMIN" demo ABI --path "$WORK/events.db" >/dev/null || { echo "screen-reader-test: no demo database"; exit 1; }

# Inside the display: a session bus, the accessibility bus, the program, and
# the reader; everything started here is stopped here. The server runs with
# -noreset: by default an X server resets when its last client leaves (here
# after each xdpyinfo), and under load a client that connects during that
# reset is dropped: the program would end at start with "could not connect
# to display".
cat > "$WORK/session.sh" <<'INNER'
set -uo pipefail
# The display must answer before anything uses it.
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "FAIL the virtual display $DISPLAY does not answer"; exit 1; }
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
if [ "$ORDER" = reader-first ]; then
  # What a screen reader sets on the accessibility bus when it starts.
  for flag in IsEnabled ScreenReaderEnabled; do
    for _ in $(seq 100); do
      dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:$flag variant:boolean:true >/dev/null 2>&1 && break
      sleep 0.1
    done
  done
  /usr/bin/python3 "$HERE/screen_reader_tree.py" &
  reader=$!
  QT_QPA_PLATFORM=xcb "$PROGRAM" &
  program=$!
  wait "$reader"
else
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$PROGRAM" &
  program=$!
  /usr/bin/python3 "$HERE/screen_reader_tree.py"
fi
status=$?
kill "$program" "$bus" 2>/dev/null
wait "$program" "$bus" 2>/dev/null
kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
exit $status
INNER
export PROGRAM HERE ORDER
timeout 150 xvfb-run -n 130 -a -s "-noreset -screen 0 1024x768x24" bash "$WORK/session.sh"
