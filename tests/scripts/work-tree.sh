# Sourced by the checks that read the tree through git: enters ROOT (the
# first argument, else the repository holding this script) and stops with
# 77 (skipped; failed under CI=true) when it is no git work tree, as in an
# unpacked source archive.
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$ROOT" || exit 2
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "$(basename "$0"): $ROOT is not a git work tree" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
