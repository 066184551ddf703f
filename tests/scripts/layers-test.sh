#!/usr/bin/env bash
# The window's floors (ui/, app/) see no engine interface: they include no
# engine header, and the data layer's headers they include bring along only
# the engine's plain value headers.
set -uo pipefail
source "$(dirname "$0")/work-tree.sh"
# What may reach the window: plain values, no engine interface.
ALLOWED="engine/values.h engine/changes.h"
failed=0

includes() {  # the quoted includes of a file
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

# Direct includes from the window's floors.
while IFS= read -r file; do
  while IFS= read -r header; do
    case "$header" in
      engine/*) echo "$file includes $header"; failed=1 ;;
    esac
  done < <(includes "$file")
done < <(git ls-files -- 'ui/*.cpp' 'ui/*.h' 'app/*.cpp' 'app/*.h')

# Everything the data layer's headers bring into them, followed header by header.
declare -A seen=()
queue=()
for header in $(git ls-files -- 'ui/*' 'app/*' | while read -r f; do includes "$f"; done | grep '^data/' | sort -u); do
  queue+=("$header")
done
while [ "${#queue[@]}" -gt 0 ]; do
  header="${queue[0]}"
  queue=("${queue[@]:1}")
  [ -n "${seen[$header]:-}" ] && continue
  seen[$header]=1
  if [ ! -f "$header" ]; then
    echo "the window includes $header, which is not in the tree"
    failed=1
    continue
  fi
  while IFS= read -r next; do
    case "$next" in
      data/*) queue+=("$next") ;;
      engine/*)
        case " $ALLOWED " in
          *" $next "*) queue+=("engine/include/$next") ;;
          *) echo "$header brings $next above the data layer"; failed=1 ;;
        esac ;;
    esac
  done < <(includes "$header")
done
# The allowed value headers themselves include nothing else of the engine.
for header in $ALLOWED; do
  while IFS= read -r next; do
    case " $ALLOWED " in
      *" $next "*) ;;
      *) echo "engine/include/$header includes $next, which the window must not see"; failed=1 ;;
    esac
  done < <(includes "engine/include/$header")
done
exit $failed
