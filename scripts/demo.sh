#!/usr/bin/env bash
# A first run for a machine with no Oracle and no MongoDB:
#   scripts/run.sh --demo [--keep]      (or scripts/demo.sh [--keep])
# --keep leaves the demo's folder (session file, script, run log, stand-in
# data) in place at the end; without it the folder is removed.
#
# It runs on STAND-INS, not on real servers:
#   - "Oracle" is the project's test OCI library, which answers the Oracle
#     Call Interface over SQLite files (a small SCOTT.EMP table made here);
#   - "MongoDB" is mongo-java-server 1.47.0, an in-memory MongoDB-compatible
#     server, started on a free loopback port and stopped at the end.
# Then it writes a session file with its logon sections and the one-line
# script a scheduler would start, runs that script, and prints the run log
# and the documents that arrived.
set -euo pipefail
keep=0
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "demo.sh: unknown option '$arg' (known: --keep)" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_BUILD_DIR:-$root/build}
peers=${QUARLEN_PEERS_DIR:-$HOME/.cache/quarlen-peers}
python=/usr/bin/python3
say() { printf '\n== %s\n' "$*"; }

say "Installing what the build and the stand-ins need"
"$root/scripts/install_deps.sh"
[ -f "$peers/mongo-java-server-1.47.0/.installed" ] || "$root/scripts/install_peers.sh"

say "Building quarlen and the test OCI library into $build"
cmake -S "$root" -B "$build" -G Ninja -DQUARLEN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target quarlen quarlen_fake_oci

demo=$(mktemp -d "${TMPDIR:-/tmp}/quarlen-demo.XXXXXX")
server_pid=
# Keeps the demo's own exit status: the stopped server's status is not the demo's.
cleanup() {
  local status=$?
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ "$keep" = 1 ]; then
    echo "The demo's files are kept in $demo"
  else
    rm -rf "$demo"
    echo "The demo's files in $demo were removed (run with --keep to keep them)."
  fi
  exit "$status"
}
trap cleanup EXIT
echo "The demo's files go to $demo"

say "Stand-in Oracle: schema SCOTT in $demo/oracle/SCOTT.db"
mkdir -p "$demo/oracle"
"$python" - "$demo/oracle/SCOTT.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE EMP (EMPNO NUMBER(4), ENAME VARCHAR2(10), JOB VARCHAR2(9), SAL NUMBER(7,2),
                  HIREDATE DATE, SKILLS CLOB);
INSERT INTO EMP VALUES (7369, 'SMITH', 'CLERK', 800, '1980-12-17 00:00:00', '["filing", "typing"]');
INSERT INTO EMP VALUES (7499, 'ALLEN', 'SALESMAN', 1600.5, '1981-02-20 00:00:00', '{"region": "west", "quota": 12}');
INSERT INTO EMP VALUES (7521, 'WARD', 'SALESMAN', 1250, '1981-02-22 00:00:00', NULL);
INSERT INTO EMP VALUES (7839, 'KING', 'PRESIDENT', 5000, '1981-11-17 00:00:00', '[]');
""")
db.commit()
EOF
export QUARLEN_OCI_LIB="$build/tests/libquarlen_fake_oci.so"
export QUARLEN_FAKE_ORACLE_DIR="$demo/oracle"

say "Stand-in MongoDB: mongo-java-server 1.47.0"
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
jar_dir="$peers/mongo-java-server-1.47.0"
java -cp "$jar_dir/lib/*:$jar_dir/classes" QuarlenMongoPeer 127.0.0.1 "$port" >"$demo/mongo.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  "$python" -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.2
done
echo "listening on 127.0.0.1:$port"

say "Session file $demo/emp.uld (logon sections as the batch-file dialog stores them)"
# The dialog stores the password enciphered; written by hand here, it is
# given in clear with PasswordEncrypted=0 (a stand-in password for a stand-in server).
cat >"$demo/emp.uld" <<EOF
[Convert]
ConvertType=TableToMongoCollection
SourceType=Table
DestType=MongoCollection
SourceSchema=SCOTT
SourceTable=EMP
Collection=emp
LoadType=Replace
DestFields=_id|name|job|salary|hired|skills
ErrorsToAllow=0
[SourceDB]
Username=SCOTT
Protocol=OCI Connect
PasswordEncrypted=0
Password=tiger
Database=DEMO
[TargetDB]
Host=127.0.0.1
Port=$port
Database=demo
EOF
chmod 600 "$demo/emp.uld"
cat "$demo/emp.uld"

say "Scheduled-run script $demo/emp.sh"
printf '"%s"  session="%s" logfile="%s"\n' "$build/quarlen" "$demo/emp.uld" "$demo/emp.log" >"$demo/emp.sh"
chmod 755 "$demo/emp.sh"
cat "$demo/emp.sh"

say "Running it"
status=0
sh "$demo/emp.sh" || status=$?
echo "exit code: $status (0 = everything done, 1 = an item failed or ended partly, 2 = the run could not start)"

say "Run log $demo/emp.log"
cat "$demo/emp.log"

say "Documents in demo.emp, read back with pymongo (dates in ISO 8601)"
"$python" - "$port" <<'EOF'
import datetime
import json
import sys
import pymongo
from bson.son import SON


def readable(value):
    if isinstance(value, datetime.datetime):
        return value.isoformat()
    return str(value)


client = pymongo.MongoClient("127.0.0.1", int(sys.argv[1]), document_class=SON)
for document in client.demo.emp.find():
    print(json.dumps(document, default=readable, ensure_ascii=False))
EOF

cat <<EOF

This demo ran on stand-ins (the test OCI library over SQLite and
mongo-java-server). Against a real Oracle (Instant Client) and a real MongoDB,
the same scheduled run is the same line, with the logons in the session file:

  export QUARLEN_OCI_LIB=/opt/oracle/instantclient/libclntsh.so
  "$build/quarlen"  session="/path/emp.uld" logfile="/path/emp.log"

or with the logons on the command line, the passwords from the environment
(or from files: oracle_password_file=, mongo_password_file=, mode 0600):

  export QUARLEN_ORACLE_PASSWORD=... QUARLEN_MONGO_PASSWORD=...
  "$build/quarlen" session="/path/emp.uld" logfile="/path/emp.log" \\
      oracle_username=scott oracle_database=dbhost:1521:ORCL \\
      mongo_host=mongo.example.com mongo_port=27017 mongo_database=sales \\
      mongo_username=loader

"$build/quarlen" --help lists every parameter.
EOF
exit "$status"
