#!/usr/bin/python3
"""End-to-end benchmark: a 100 000-row, 12-column table of the test OCI
library converted by the `quarlen` program into mongo-java-server 1.47.0,
beside, in the same run against the same server, pymongo's insert_many of the
same documents in batches of 1 000. Prints both rates, their ratio, and the
program's peak memory for the full table and for a fifth of it (the peak must
not grow with the row count).

  /usr/bin/python3 bench/e2e_bench.py BUILD_DIR [ROWS]

BUILD_DIR holds `quarlen` and tests/libquarlen_fake_oci.so (configure with
tests on; a Release build gives the figures worth recording). The server
comes from the peer cache that scripts/install_peers.sh fills.
"""
import os
import resource
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

import pymongo

COLUMNS = ("ID|AMOUNT|RATE|NAME|CITY|NOTE|CODE|CREATED|CHANGED|STATUS|QTY|EMAIL")


def make_table(folder, rows):
    db = sqlite3.connect(os.path.join(folder, "SCOTT.db"))
    db.executescript(
        "CREATE TABLE WIDE (ID NUMBER(10), AMOUNT NUMBER(12,2), RATE NUMBER, NAME VARCHAR2(30), "
        "CITY VARCHAR2(30), NOTE VARCHAR2(80), CODE CHAR(6), CREATED DATE, CHANGED \"TIMESTAMP(3)\", "
        "STATUS VARCHAR2(10), QTY NUMBER(5), EMAIL VARCHAR2(40));"
        "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %d) "
        "INSERT INTO WIDE SELECT X, X * 1.25, X / 8.0, 'Kowalski ' || X, 'Krakow', "
        "'regular customer since 2011, prefers delivery before noon', 'C' || (X %% 1000), "
        "'2021-04-23 10:20:30', '2021-04-23 10:20:30.123', 'ACTIVE', X %% 10000, "
        "'jan' || X || '@example.org' FROM N;" % rows)
    db.commit()
    db.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_peer(argv, port, name):
    """Starts a server on the port and waits until it listens."""
    server = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    for _ in range(150):
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            return server
        except OSError:
            time.sleep(0.2)
    server.kill()
    raise SystemExit(name + " did not start (run scripts/install_peers.sh)")


def peers_dir():
    return os.environ.get("QUARLEN_PEERS_DIR", os.path.expanduser("~/.cache/quarlen-peers"))


def start_server():
    jars = os.path.join(peers_dir(), "mongo-java-server-1.47.0")
    port = free_port()
    server = start_peer(["java", "-cp", jars + "/lib/*:" + jars + "/classes", "QuarlenMongoPeer",
                         "127.0.0.1", str(port)], port, "mongo-java-server 1.47.0")
    return server, port


def run_quarlen(build, folder, port, collection, rows, extra=()):
    """Runs the program over the first `rows` rows with the extra parameters;
    returns (seconds, peak KiB, CPU seconds)."""
    text = ("[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
            "SourceSchema=SCOTT\nSourceTable=WIDE\nCollection=%s\nLoadType=Replace\nDestFields=%s\n"
            "LoadRowsType=part\nSkipRows=0\nLoadRows=%d\n" % (collection, COLUMNS, rows))
    return run_quarlen_session(build, folder, port, collection, text, extra)


def run_quarlen_session(build, folder, port, collection, text, extra=()):
    """Runs the program on a session file of the given text with the extra
    parameters; returns (seconds, peak KiB, CPU seconds)."""
    session = os.path.join(folder, collection + ".uld")
    with open(session, "w") as f:
        f.write(text)
    env = dict(os.environ, QUARLEN_OCI_LIB=os.path.join(build, "tests", "libquarlen_fake_oci.so"),
               QUARLEN_FAKE_ORACLE_DIR=folder, XDG_DOCUMENTS_DIR=folder)
    log = os.path.join(folder, collection + ".log")
    command = [os.path.join(build, "quarlen"), "session=" + session, "logfile=" + log,
               "oracle_username=SCOTT", "oracle_password=tiger", "oracle_database=BENCH",
               "mongo_host=127.0.0.1", "mongo_port=%d" % port, "mongo_database=bench"] + list(extra)
    start = time.monotonic()
    pid = subprocess.Popen(command, env=env).pid
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.stdout.write(open(log).read())
        raise SystemExit("quarlen failed")
    return seconds, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def main():
    build = os.path.abspath(sys.argv[1])
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    with tempfile.TemporaryDirectory(prefix="quarlen-e2e-bench.") as folder:
        make_table(folder, rows)
        server, port = start_server()
        try:
            client = pymongo.MongoClient("127.0.0.1", port)
            small_seconds, small_peak, _ = run_quarlen(build, folder, port, "small", rows // 5)
            seconds, peak, _ = run_quarlen(build, folder, port, "wide", rows)
            converted = client.bench.wide.count_documents({})
            documents = list(client.bench.wide.find({}, {"_id": False}))
            start = time.monotonic()
            for at in range(0, len(documents), 1000):
                client.bench.pymongo.insert_many(documents[at:at + 1000], ordered=True)
            py_seconds = time.monotonic() - start
            client.close()
        finally:
            server.kill()
            server.wait()
    ours = converted / seconds
    theirs = len(documents) / py_seconds
    print("rows converted by quarlen:   %d (12 columns)" % converted)
    print("quarlen (whole process):     %10.0f rows/s  (%.2f s)" % (ours, seconds))
    print("pymongo insert_many x 1000:  %10.0f docs/s  (%.2f s)" % (theirs, py_seconds))
    print("ratio quarlen / pymongo:     %10.2f" % (ours / theirs))
    print("quarlen peak memory:         %d KiB for %d rows, %d KiB for %d rows"
          % (peak, rows, small_peak, rows // 5))


if __name__ == "__main__":
    main()
