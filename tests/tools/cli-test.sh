#!/usr/bin/env bash
# events-admin and scripts/make-demo from the outside: exit codes, the alias
# written once and then left alone, a password read from standard input.
#   cli-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC="$1"
BUILD="$2"
ADMIN="$BUILD/bin/events-admin"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
export XDG_CONFIG_HOME="$T/cfg" XDG_DATA_HOME="$T/data"
unset EVENTS_ENGINE_CONFIG

fail() { echo "FAILED: $*" >&2; exit 1; }
expect_rc() {  # expect_rc CODE COMMAND...
  local want="$1"; shift
  local rc=0
  "$@" >"$T/out" 2>&1 </dev/null || rc=$?
  [ "$rc" = "$want" ] || { cat "$T/out" >&2; fail "$* exited $rc, expected $want"; }
}

"$SRC/scripts/make-demo" "$BUILD" >/dev/null
[ -f "$T/data/events/events.db" ] || fail "demo database not created"
grep -qi '^\[ABI\]' "$T/cfg/events/engine.ini" || fail "alias ABI not written"
cp "$T/cfg/events/engine.ini" "$T/before.ini"
"$SRC/scripts/make-demo" "$BUILD" "$T/elsewhere.db" | grep -q "left as it is" || fail "existing alias not kept"
cmp -s "$T/before.ini" "$T/cfg/events/engine.ini" || fail "configuration changed"

expect_rc 2 "$ADMIN"
expect_rc 2 "$ADMIN" describe ABI
expect_rc 2 "$ADMIN" frobnicate
expect_rc 1 "$ADMIN" alias set ABI PASSWORD=x
expect_rc 1 "$ADMIN" alias set ABI DRIVER=SQLITE SSLMODE=verify-full SSLMODE=disable
cmp -s "$T/before.ini" "$T/cfg/events/engine.ini" || fail "a refused alias set changed the configuration"

# A hand-written file with an over-long third line: named by that line, and a
# command that only reads does not speak of leaving the file unchanged.
printf '[ABI]\nSSLMODE=verify-full\nDBNAME=%s\n' "$(printf 'd%.0s' $(seq 192))SSLMODE=disable" >"$T/long.ini"
expect_rc 1 env EVENTS_ENGINE_CONFIG="$T/long.ini" "$ADMIN" alias show ABI
grep -q "line 3:" "$T/out" || { cat "$T/out" >&2; fail "alias show names the wrong line"; }
! grep -q "unchanged" "$T/out" || fail "alias show speaks of leaving the file unchanged"
expect_rc 1 "$ADMIN" describe ABI NOSUCH
expect_rc 1 "$ADMIN" demo ABI --path "$T/other.db"

echo 'tit;ok "pw"' | "$ADMIN" password ABI THALLGAT >/dev/null
expect_rc 1 "$ADMIN" export ABI THALLGAT
echo 'tit;ok "pw"' | "$ADMIN" export ABI THALLGAT "$T/h.csv" 2>/dev/null
[ "$(head -1 "$T/h.csv" | tr -d '\r')" = "RAZON,EAZON" ] || fail "export header"
echo "" | "$ADMIN" password ABI THALLGAT >/dev/null
expect_rc 0 "$ADMIN" describe ABI THALLGAT
expect_rc 0 "$ADMIN" locks ABI
[ "$(cat "$T/out")" = "No record is locked." ] || { cat "$T/out" >&2; fail "locks on a database nobody edits"; }
expect_rc 2 "$ADMIN" locks
expect_rc 0 "$ADMIN" upgrade ABI
grep -q "^Nothing to upgrade" "$T/out" || { cat "$T/out" >&2; fail "upgrade of an SQLite database"; }
# Import: one line of output in a pipe; on a terminal a progress line too.
# A file in Latin-1 is refused with its line, nothing imported.
printf 'RAZON,NEV\r\n500,Kov\xe1cs \xd5rs\r\n' >"$T/latin1.csv"
expect_rc 1 "$ADMIN" import ABI TRESZTVEVO "$T/latin1.csv"
grep -q "line 2: .*NEV.* not valid UTF-8" "$T/out" || { cat "$T/out" >&2; fail "Latin-1 file not refused with its line"; }
printf 'RAZON,NEV\r\n900,Kiss Anna\r\n901,Nagy Béla\r\n' >"$T/two.csv"
"$ADMIN" import ABI TRESZTVEVO "$T/two.csv" >"$T/out"
[ "$(cat "$T/out")" = "Imported 2 records into TRESZTVEVO" ] || { cat -A "$T/out" >&2; fail "import output in a pipe"; }
printf 'RAZON,NEV\r\n902,Tóth Cili\r\n903,Varga Dénes\r\n' >"$T/two-more.csv"
script -qec "'$ADMIN' import ABI TRESZTVEVO '$T/two-more.csv'" /dev/null >"$T/out" </dev/null
grep -q "2 of 2 records" "$T/out" || { cat -A "$T/out" >&2; fail "no progress on a terminal"; }
grep -q "Imported 2 records into TRESZTVEVO" "$T/out" || fail "import on a terminal"
# A participant without its key is refused, as the server and the window do.
printf 'NEV\r\nnokey\r\n' >"$T/nokey.csv"
expect_rc 1 "$ADMIN" import ABI TRESZTVEVO "$T/nokey.csv"
grep -q "Field 'RAZON' must have a value" "$T/out" || { cat "$T/out" >&2; fail "a participant without RAZON was not refused"; }
# A file's bytes in a message are shown escaped: a terminal sequence in a
# header does not reach the terminal.
printf 'RAZON,\033]0;owned\007NEV\r\n1,x\r\n' >"$T/escape.csv"
expect_rc 1 "$ADMIN" import ABI TRESZTVEVO "$T/escape.csv"
grep -qF '\x1b]0;owned\x07NEV' "$T/out" || { cat -A "$T/out" >&2; fail "escape sequence not shown escaped"; }
if grep -q "$(printf '\033')" "$T/out"; then fail "an escape character reached the output"; fi
# Backup, check and restore from the outside: exit codes and files.
DB="$T/data/events/events.db"
[ "$(stat -c %a "$DB")" = 600 ] || fail "demo database is not owner-only"
expect_rc 0 "$ADMIN" check ABI
grep -q "^THALLGAT: 0 of [1-9][0-9]* rows" "$T/out" || { cat "$T/out" >&2; fail "check does not count attendance rows"; }
expect_rc 0 "$ADMIN" backup ABI "$T/copy.db"
expect_rc 1 "$ADMIN" backup ABI "$T/copy.db"
grep -q -- "--force" "$T/out" || fail "refusal does not mention --force"
expect_rc 0 "$ADMIN" backup ABI "$T/copy.db" --force
[ ! -e "$DB-wal" ] && [ ! -e "$DB-shm" ] || fail "backup left a -wal or -shm beside the database"
expect_rc 1 "$ADMIN" backup ABI "$DB-wal" --force
[ ! -e "$DB-wal" ] || fail "backup wrote the database's -wal"
expect_rc 1 "$ADMIN" restore ABI "$DB"
grep -q "the database itself" "$T/out" || { cat "$T/out" >&2; fail "restore from the database itself not refused"; }
expect_rc 0 "$ADMIN" restore ABI "$T/copy.db"
ls "$DB".replaced-* >/dev/null 2>&1 || fail "replaced database not kept"
# A backup with a trigger of its own is refused unless asked for by name.
cp "$T/copy.db" "$T/trigger.db"
sqlite3 "$T/trigger.db" "CREATE TRIGGER tu AFTER UPDATE ON TRESZTVEVO BEGIN DELETE FROM THALLGAT; END"
expect_rc 1 "$ADMIN" restore ABI "$T/trigger.db"
grep -q "trigger tu on TRESZTVEVO.*--allow-other-objects" "$T/out" || { cat "$T/out" >&2; fail "a backup's trigger was not refused"; }
expect_rc 0 "$ADMIN" restore ABI "$T/trigger.db" --allow-other-objects
expect_rc 1 "$ADMIN" check ABI
grep -q "^trigger tu on TRESZTVEVO is not part of this program's schema" "$T/out" || { cat "$T/out" >&2; fail "check does not name the trigger"; }
expect_rc 0 "$ADMIN" restore ABI "$T/copy.db"
# The copy's mode and owner reach the disk before it takes the database's
# place: an fsync of the copy after its fchmod and fchown, before the rename
# (fdatasync may leave them out), and one of the folder after the rename, as
# the system call trace shows.
if command -v strace >/dev/null 2>&1; then
  # LeakSanitizer (the sanitizer build) cannot run under a tracer.
  expect_rc 0 env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=openat,fchmod,fchown,fsync,fdatasync,rename,renameat,renameat2 \
    -o "$T/trace" "$ADMIN" restore ABI "$T/copy.db"
  fd="$(grep -oP 'fchmod\(\K[0-9]+' "$T/trace" | tail -1)"
  [ -n "$fd" ] || { cat "$T/trace" >&2; fail "restore set no mode on its copy"; }
  at() { grep -n -E "$1" "$T/trace" | tail -1 | cut -d: -f1; }
  chmod_at="$(at "fchmod\($fd,")" chown_at="$(at "fchown\($fd,")"
  rename_at="$(at "rename(at2?)?\(.*\"$DB\"(, [A-Z_0-9|]+)?\) += 0")"
  sync_at="$(grep -n -E "^[0-9]+ +fsync\($fd\) += 0" "$T/trace" | cut -d: -f1 |
    awk -v after="$((chmod_at > chown_at ? chmod_at : chown_at))" '$1 > after && !seen { print; seen = 1 }')"
  [ -n "$chown_at" ] && [ -n "$rename_at" ] && [ -n "$sync_at" ] && [ "$sync_at" -lt "$rename_at" ] ||
    { cat "$T/trace" >&2; fail "the copy's mode and owner were not synced before the rename"; }
  folder_open="openat\(AT_FDCWD, \"$(dirname "$DB")\", O_RDONLY\|O_[A-Z_|]*DIRECTORY[A-Z_|]*\) += \K[0-9]+"
  folder_fd="$(tail -n +"$rename_at" "$T/trace" | grep -oP "$folder_open" | awk 'NR == 1')"
  [ -n "$folder_fd" ] && tail -n +"$rename_at" "$T/trace" | grep -q -E "^[0-9]+ +fsync\($folder_fd\) += 0" ||
    { cat "$T/trace" >&2; fail "the folder was not synced after the rename"; }
else
  [ "${CI:-}" = true ] && fail "strace is not installed (required in CI; scripts/install-deps installs it)"
  echo "cli-test: strace is not installed: the restore's sync is not checked"
fi
expect_rc 0 "$ADMIN" check ABI
sqlite3 "$DB" "INSERT INTO THALLGAT (RAZON, EAZON) VALUES (4242, 4343)"
expect_rc 1 "$ADMIN" check ABI
grep -q "RAZON=4242, EAZON=4343: no participant 4242, no presentation 4343" "$T/out" || { cat "$T/out" >&2; fail "dangling row not listed"; }

# The extension the command names is the one built beside the engine.
expect_rc 0 "$ADMIN" extension
[ "$(cat "$T/out")" = "$(cd "$BUILD/lib/events" && pwd -P)/events-fold.so" ] || { cat "$T/out" >&2; fail "extension path"; }

# A server alias: the pg_dump command, with the alias's settings and no password.
"$ADMIN" alias set SRV DRIVER=POSTGRESQL HOST=db.example.org PORT=5433 DBNAME=events "USER NAME=anna" >/dev/null
expect_rc 1 "$ADMIN" backup SRV "$T/srv.dump"
grep -q "^pg_dump --format=custom --file='$T/srv.dump' --dbname='.*host=.*db.example.org.*port=.*5433.*dbname=.*events.*user=.*anna" "$T/out" \
  || { cat "$T/out" >&2; fail "pg_dump command"; }
if grep '^pg_dump' "$T/out" | grep -qi password; then fail "password in the pg_dump command"; fi

# A primary with its standby: two hosts, the one that takes writes chosen.
"$ADMIN" alias set HA DRIVER=POSTGRESQL HOST=db1.example.org,db2.example.org PORT=5432,5433 \
  TARGET_SESSION_ATTRS=read-write DBNAME=events >/dev/null
expect_rc 0 "$ADMIN" alias show HA
grep -qx "HOST=db1.example.org,db2.example.org" "$T/out" && grep -qx "PORT=5432,5433" "$T/out" \
  && grep -qx "TARGET_SESSION_ATTRS=read-write" "$T/out" || { cat "$T/out" >&2; fail "two-host alias"; }
# The command loads its drivers as the program does: with only the SQLite
# module beside it (a machine without libpq) it makes and checks an SQLite
# database, and refuses a PostgreSQL alias naming the module it lacks.
mkdir -p "$T/alone/bin" "$T/alone/lib/events"
cp "$ADMIN" "$T/alone/bin/"
cp "$BUILD/lib/events/libevents-driver-sqlite.so" "$T/alone/lib/events/"
if readelf -d "$T/alone/bin/events-admin" | grep -q 'libpq\.so'; then fail "events-admin links libpq"; fi
ALONE=(env XDG_CONFIG_HOME="$T/alone/cfg" XDG_DATA_HOME="$T/alone/data" "$T/alone/bin/events-admin")
expect_rc 0 "${ALONE[@]}" alias set ABI DRIVER=SQLITE PATH="$T/alone/events.db"
expect_rc 0 "${ALONE[@]}" demo ABI
expect_rc 0 "${ALONE[@]}" check ABI
"${ALONE[@]}" alias set SRV DRIVER=POSTGRESQL HOST=db.example.org DBNAME=events >/dev/null
for command in "describe SRV TRESZTVEVO" "backup SRV $T/alone/srv.dump"; do
  # shellcheck disable=SC2086
  expect_rc 1 "${ALONE[@]}" $command
  grep -q "The PostgreSQL driver could not be loaded." "$T/out" && grep -qF "$T/alone/lib/events/libevents-driver-postgresql.so" "$T/out" \
    || { cat "$T/out" >&2; fail "$command without the PostgreSQL module"; }
done
echo "cli-test: ok"
