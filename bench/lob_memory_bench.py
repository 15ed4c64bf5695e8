#!/usr/bin/python3
"""Memory benchmark for large values: a table of the test OCI library whose
rows each hold a CLOB of 1 MB (1 048 576 characters), converted by the
`quarlen` program into mongo-java-server 1.47.0. Prints the program's peak
resident memory (getrusage of the finished child) for the whole table and for
a tenth of it. Batches are cut by their encoded size (16 MiB), not only by
their row count, so the peak must stay far below 200 MB and must not grow
with the row count.

  /usr/bin/python3 bench/lob_memory_bench.py BUILD_DIR [ROWS] [quarlen parameter]...

The test OCI library keeps the whole value of every LOB of a fetched block in
its locators (a real client keeps a reference and reads the value when asked),
so with the default block of 50 rows it adds about 50 MB of its own to the
process. The benchmark sets the fetch block to one row ("ReadBuffer" of
config.ini, in a scratch settings folder) so that the figure is quarlen's own.

ROWS defaults to 20 000 (20 GB of text: the SQLite file of the test library
needs that much free space, and the run takes a while); fewer rows show the
same peak. BUILD_DIR holds `quarlen` and tests/libquarlen_fake_oci.so
(configure with tests on). The server comes from the peer cache that
scripts/install_peers.sh fills.
"""
import os
import sqlite3
import sys
import tempfile

from e2e_bench import run_quarlen_session, start_server

CLOB_CHARACTERS = 1024 * 1024


def make_table(folder, rows):
    db = sqlite3.connect(os.path.join(folder, "SCOTT.db"))
    db.executescript(
        "CREATE TABLE BIGDOC (ID NUMBER(10), DOC CLOB);"
        "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %d) "
        "INSERT INTO BIGDOC SELECT X, printf('%%.*c', %d, 'x') FROM N;" % (rows, CLOB_CHARACTERS))
    db.commit()
    db.close()


def use_one_row_fetch_blocks(folder):
    settings = os.path.join(folder, "config")
    os.makedirs(os.path.join(settings, "Quarlen"))
    with open(os.path.join(settings, "Quarlen", "config.ini"), "w") as f:
        f.write("[DBRead]\nReadBuffer=1\n")
    os.environ["XDG_CONFIG_HOME"] = settings


def session_text(collection, rows):
    return ("[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
            "DestType=MongoCollection\nSourceSchema=SCOTT\nSourceTable=BIGDOC\n"
            "Collection=%s\nLoadType=Replace\nDestFields=ID|DOC\n"
            "LoadRowsType=part\nSkipRows=0\nLoadRows=%d\n" % (collection, rows))


def main():
    build = os.path.abspath(sys.argv[1])
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    extra = sys.argv[3:]
    with tempfile.TemporaryDirectory(prefix="quarlen-lob-bench.") as folder:
        use_one_row_fetch_blocks(folder)
        make_table(folder, rows)
        server, port = start_server()
        try:
            small = max(rows // 10, 1)
            _, small_peak, _ = run_quarlen_session(build, folder, port, "small",
                                                   session_text("small", small), extra)
            seconds, peak, _ = run_quarlen_session(build, folder, port, "big",
                                                   session_text("big", rows), extra)
        finally:
            server.kill()
            server.wait()
    print("rows of a 1 MB CLOB converted: %d in %.1f s" % (rows, seconds))
    print("quarlen peak memory:           %d KiB (%.0f MB) for %d rows, %d KiB for %d rows"
          % (peak, peak / 1024.0, rows, small_peak, small))
    if peak > 200 * 1024:
        raise SystemExit("peak memory above 200 MB")


if __name__ == "__main__":
    main()
