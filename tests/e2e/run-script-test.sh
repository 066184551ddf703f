#!/usr/bin/env bash
# scripts/run without a display, stopped the two ways it suggests: `kill PID`
# and Ctrl+C (SIGINT to its process group, as a terminal sends it). Either
# way it says the program was stopped and ends with exit code 0.
#   run-script-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC="$1"
BUILD="$2"
T="$(mktemp -d)"
runner=""
trap '[ -n "$runner" ] && kill -KILL -- "-$runner" 2>/dev/null; rm -rf "$T"' EXIT
export XDG_CONFIG_HOME="$T/cfg" XDG_DATA_HOME="$T/data" EVENTS_RUN_SETTLE=2
unset DISPLAY EVENTS_ENGINE_CONFIG
fail() { echo "FAILED: $*" >&2; cat "$T/out" >&2; exit 1; }

# Job control: each run in a process group of its own, with SIGINT handled
# as under a terminal (a background job of a script would ignore it).
set -m
for how in kill ctrl-c; do
  : >"$T/out"
  "$SRC/scripts/run" "$BUILD" >"$T/out" 2>&1 </dev/null &
  runner=$!
  pid=""
  for _ in $(seq 1 300); do
    pid="$(sed -n 's/.*stop it with: kill \([0-9]*\) (or Ctrl+C)$/\1/p' "$T/out")"
    [ -n "$pid" ] && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$pid" ] || fail "$how: scripts/run did not say how to stop the program"
  case "$how" in
    kill) kill "$pid" ;;
    ctrl-c) kill -INT -- "-$runner" ;;
  esac
  rc=0
  wait "$runner" || rc=$?
  runner=""
  [ "$rc" = 0 ] || fail "$how: scripts/run ended with exit code $rc"
  grep -qx "scripts/run: the program (process $pid) was stopped; the virtual display is closed" "$T/out" \
    || fail "$how: no word that the program was stopped"
  if kill -0 "$pid" 2>/dev/null; then fail "$how: the program still runs"; fi
done
echo "run-script-test: ok"
