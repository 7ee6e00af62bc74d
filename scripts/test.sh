#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the database tests run on SQLite and
# again on a throw-away PostgreSQL cluster started here on loopback and stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The test build carries no debug information: with it every test binary holds its own copy of the
# libraries' debug data and the tree grows past 8 GB; without it, well under 1 GB.
bash "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
pgdir=$(mktemp -d /tmp/kvs-pg.XXXXXX)
chmod 755 "$pgdir"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pgdir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
stop_pg() {
  as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_pg EXIT
as_pg "$pgbin/initdb" -D "$pgdir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$pgdir/initdb.log" 2>&1 \
  || { cat "$pgdir/initdb.log"; exit 1; }
as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
  -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
echo "test: PostgreSQL $("$pgbin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port for the pg leg"

export KVS_TEST_PG_HOST=127.0.0.1 KVS_TEST_PG_PORT=$port KVS_TEST_PG_USER=postgres
cd "$root/build"
echo "test: SQLite leg: $(ctest -N -LE pg | tail -1 | awk '{print $3}') tests; PostgreSQL leg: $(ctest -N -L pg | tail -1 | awk '{print $3}') tests"
# The tests of the threads beside the window and of the exit (label "threads") run three times
# in a row, after the others: a hang that comes one run in three fails the command. Both runs
# always run, and the command fails when either failed.
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 300 -LE threads || status=1
ctest --output-on-failure -j "$(nproc)" --timeout 300 -L threads --repeat until-fail:3 || status=1
exit $status
