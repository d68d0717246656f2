#!/usr/bin/env bash
# scripts/dbserver on a folder that already holds a database: a second start keeps the data and
# the password (what README offers for working by hand); --fresh makes both anew.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
cleanup() { bash "$here/scripts/dbserver" stop "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

password() { sed -n 's/^export PASTELERIAS_DB_PASSWORD=//p' "$dir/env"; }
# Connects as the application user, over TCP, with what DIR/env says.
app_sql() {
  ( . "$dir/env"
    mariadb --no-defaults -h "$PASTELERIAS_DB_HOST" -P "$PASTELERIAS_DB_PORT" -u "$PASTELERIAS_DB_USER" \
      -p"$PASTELERIAS_DB_PASSWORD" -N "$PASTELERIAS_DB_NAME" -e "$1" )
}

export PASTELERIAS_DB_NAME=pastelerias_dbserver_test
bash "$here/scripts/dbserver" start "$dir" >/dev/null
first=$(password)
app_sql "INSERT INTO ge_obradores (nombre) VALUES ('Obrador a mano')"
bash "$here/scripts/dbserver" stop "$dir"

bash "$here/scripts/dbserver" start "$dir" >/dev/null
[ "$(password)" = "$first" ] || fail "a second start changed the password"
[ "$(app_sql "SELECT COUNT(*) FROM ge_obradores WHERE nombre = 'Obrador a mano'")" = 1 ] || fail "a second start dropped the data"

bash "$here/scripts/dbserver" start "$dir" --fresh >/dev/null
[ "$(password)" != "$first" ] || fail "--fresh kept the password"
[ "$(app_sql "SELECT COUNT(*) FROM ge_obradores")" = 0 ] || fail "--fresh kept the data"

bash "$here/scripts/dbserver" start "$dir" --bogus >/dev/null 2>&1 && fail "an unknown option was accepted"
echo "ok"
