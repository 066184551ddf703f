#!/usr/bin/env bash
# The Debian package: what it holds and where, what it depends on, and
# lintian's verdict.   package-test.sh BUILD_DIR
set -euo pipefail
BUILD="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$T" >"$T/cpack.log" 2>&1 || { cat "$T/cpack.log" >&2; fail "cpack"; }
DEB="$(ls "$T"/events_*.deb)"

# Paths relative to the root, without the leading "./".
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|' >"$T/files"
for f in /usr/bin/events /usr/bin/events-admin \
         /usr/lib/events/libevents-engine.so /usr/lib/events/events-fold.so \
         /usr/lib/events/libevents-driver-sqlite.so /usr/lib/events/libevents-driver-postgresql.so \
         /usr/share/applications/events.desktop /usr/share/icons/hicolor/32x32/apps/events.png \
         /usr/share/metainfo/org.example.events.metainfo.xml \
         /usr/share/man/man1/events.1.gz /usr/share/man/man1/events-admin.1.gz \
         /usr/share/doc/events/copyright /usr/share/doc/events/changelog.Debian.gz \
         /usr/share/lintian/overrides/events; do
  grep -qx "$f" "$T/files" || { cat "$T/files" >&2; fail "$f is not in the package"; }
done
# Nothing outside /usr, and no build-tree or test files.
if grep -v '^/usr/' "$T/files" | grep -vx '/' | grep -q .; then fail "files outside /usr"; fi
if grep -Eq '(_tests|\.a$|/include/)' "$T/files"; then fail "test or development files packaged"; fi

# The program finds its engine at <exe dir>/../lib/events.
dpkg-deb -x "$DEB" "$T/root"
[ -f "$T/root/usr/bin/../lib/events/libevents-engine.so" ] || fail "engine library not beside the program"
if readelf -S "$T/root/usr/bin/events" | grep -q '\.debug_info'; then fail "the program is not stripped"; fi

DEPENDS="$(dpkg-deb -f "$DEB" Depends)"
RECOMMENDS="$(dpkg-deb -f "$DEB" Recommends)"
SUGGESTS="$(dpkg-deb -f "$DEB" Suggests)"
echo "Depends: $DEPENDS"
echo "Recommends: $RECOMMENDS"
# By name pattern: the sonames and the 64-bit time package names differ
# between releases (libicu72 and libicu76, libqt6widgets6 and ...6t64).
for lib in 'libsqlite3-0' 'libsodium[0-9]+' 'libinih[0-9]+' 'libqt6widgets6(t64)?' 'libicu[0-9]+' \
           'qt6-translations-l10n'; do
  echo "$DEPENDS" | grep -Eq "(^|[ ,|])$lib( |,|$)" || fail "no dependency matching $lib"
done
# Only the PostgreSQL driver module needs libpq: an SQLite user's machine may
# lack it, and the program and the admin command load that module on demand.
if echo "$DEPENDS" | grep -q '\blibpq5\b'; then fail "libpq is a dependency"; fi
echo "$RECOMMENDS" | grep -q '\blibpq5\b' || fail "libpq is not recommended"
if echo "$DEPENDS" | grep -q -- '-dev\b'; then fail "depends on a -dev package: $DEPENDS"; fi
if echo "$DEPENDS" | grep -q '\bpostgresql\b'; then fail "the server is a dependency"; fi
echo "$SUGGESTS" | grep -q '\bpostgresql\b' || fail "the server is not suggested"
# The engine loads its drivers from its own folder.
for m in libevents-driver-sqlite.so libevents-driver-postgresql.so; do
  [ -f "$T/root/usr/lib/events/$m" ] || fail "$m not beside the engine"
done
for f in bin/events bin/events-admin lib/events/libevents-engine.so lib/events/libevents-driver-sqlite.so; do
  if readelf -d "$T/root/usr/$f" | grep -q 'libpq\.so'; then fail "$f links libpq"; fi
done

appstreamcli validate --no-net "$T/root/usr/share/metainfo/org.example.events.metainfo.xml" >/dev/null \
  || fail "metainfo does not validate"

# Errors fail the test; warnings are listed in docs/installing.md with their reasons.
# Without lintian nothing below would be checked.
if ! command -v lintian >/dev/null; then
  # shellcheck source=../support/skip-or-fail-in-ci.sh
  . "$(dirname "$0")/../support/skip-or-fail-in-ci.sh"
  skip_or_fail_in_ci package-test lintian
fi
lintian --display-info --tag-display-limit 0 "$DEB" >"$T/lintian" 2>&1 || true
cat "$T/lintian"
if grep -q '^E:' "$T/lintian"; then fail "lintian reports errors"; fi
# Built with Debian's hardening flags (fortify, stack protector, relro, bindnow):
# lintian reports each one missing as an info tag. Every compile command of
# the tree has them, which the one override in the package relies on.
if grep -Eq '^[A-Z]: [^ ]+: hardening-' "$T/lintian"; then fail "lintian reports missing hardening"; fi
grep '"command":' "$BUILD/compile_commands.json" >"$T/commands"
[ -s "$T/commands" ] || fail "no compile commands in $BUILD"
for flag in -D_FORTIFY_SOURCE= -fstack-protector-strong; do
  if grep -vq -- "$flag" "$T/commands"; then fail "a compile command lacks $flag"; fi
done
[ "$(grep -c '^[a-z]' "$T/root/usr/share/lintian/overrides/events")" = 1 ] || fail "more lintian overrides than the one explained"
echo "package-test: ok"
