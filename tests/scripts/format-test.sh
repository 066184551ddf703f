#!/usr/bin/env bash
# scripts/format on a small repository of its own, with the project's
# .clang-format: which files it checks and rewrites, and what it answers.
#   format-test.sh SOURCE_DIR
# Without clang-format 19 or git the test is skipped (exit 77), and fails
# under CI=true.
set -uo pipefail
SOURCE="$1"
unset CLANG_FORMAT  # the test checks which formatter the script itself picks

missing=()
command -v git >/dev/null 2>&1 || missing+=(git)
command -v clang-format-19 >/dev/null 2>&1 || clang-format --version 2>/dev/null | grep -q 'version 19\.' ||
  missing+=("clang-format 19 (clang-format-19)")
. "$SOURCE/tests/support/skip-or-fail-in-ci.sh"
[ ${#missing[@]} -eq 0 ] || skip_or_fail_in_ci format-test "${missing[*]}"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "format-test: $*"
  failures=$((failures + 1))
}

REPO="$WORK/repo"
mkdir -p "$REPO/scripts" "$REPO/app" "$REPO/data" "$REPO/tests" "$REPO/build/app" "$REPO/other"
cp "$SOURCE/scripts/format" "$REPO/scripts/"
cp "$SOURCE/.clang-format" "$SOURCE/.gitignore" "$REPO/"
messy='int  main( ) {return 0;}'
tidy=$'int main() { return 0; }'
printf '%s\n' "$tidy" > "$REPO/app/Tidy.cpp"
printf '%s\n' "$messy" > "$REPO/app/Gone.cpp"             # tracked, then deleted
printf '%s\n' "$messy" > "$REPO/data/Messy.h"
printf '%s\n' "$messy" > "$REPO/build/app/Generated.cpp"  # ignored: a build tree
printf '%s\n' "$messy" > "$REPO/other/Elsewhere.cpp"      # not one of our folders
printf '%s\n' "$messy" > "$REPO/data/Ignored.cpp"         # generated beside the sources, ignored
git -C "$REPO" init -q
echo /data/Ignored.cpp >> "$REPO/.git/info/exclude"
git -C "$REPO" add -A
rm "$REPO/app/Gone.cpp"
printf '%s\n' "$messy" > "$REPO/tests/Untracked.cpp"      # new, not yet added

# --check lists exactly the unformatted sources of our folders, exits 1 and
# changes nothing.
out="$("$REPO/scripts/format" --check 2>&1)"
status=$?
[ "$status" -eq 1 ] || fail "--check on unformatted files exited $status, not 1"
listed="$(printf '%s\n' "$out" | grep -E '\.(cpp|h)$' | sort | tr '\n' ' ')"
[ "$listed" = "data/Messy.h tests/Untracked.cpp " ] || fail "--check listed '$listed'"
[ "$(cat "$REPO/data/Messy.h")" = "$messy" ] || fail "--check changed data/Messy.h"

# Without an option it rewrites those files, and only those.
"$REPO/scripts/format" || fail "formatting exited $?"
[ "$(cat "$REPO/data/Messy.h")" = "$tidy" ] || fail "data/Messy.h was not formatted: $(cat "$REPO/data/Messy.h")"
[ "$(cat "$REPO/tests/Untracked.cpp")" = "$tidy" ] || fail "tests/Untracked.cpp was not formatted"
[ "$(cat "$REPO/build/app/Generated.cpp")" = "$messy" ] || fail "a file of a build tree was formatted"
[ "$(cat "$REPO/other/Elsewhere.cpp")" = "$messy" ] || fail "a file outside our folders was formatted"
[ "$(cat "$REPO/data/Ignored.cpp")" = "$messy" ] || fail "a file git ignores was formatted"

out="$("$REPO/scripts/format" --check 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "--check on formatted files exited $status: $out"
# The one version whose layout the tree follows decides.
tool="$(printf '%s\n' "$out" | sed -n 's/^format: all [0-9]* files formatted (\(.*\))$/\1/p')"
[ -n "$tool" ] && "$tool" --version | grep -q 'version 19\.' || fail "--check ran '$tool', not clang-format 19: $out"

# One file out of shape is enough to fail.
printf '%s\n' "$messy" > "$REPO/app/Tidy.cpp"
out="$("$REPO/scripts/format" --check 2>&1)"
status=$?
[ "$status" -eq 1 ] || fail "--check with one unformatted file exited $status, not 1"

# A formatter that cannot be run, or an unknown option, is an error (2), never
# a pass.
CLANG_FORMAT="$WORK/no-such-clang-format" "$REPO/scripts/format" --check >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "--check without a formatter exited $status, not 2"
"$REPO/scripts/format" --chekc >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "an unknown option exited $status, not 2"

[ "$failures" -eq 0 ] || exit 1
echo "format-test: all checks passed"
