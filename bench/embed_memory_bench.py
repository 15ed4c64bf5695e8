#!/usr/bin/python3
"""Memory benchmark for embedding: 100 000 parent rows of the test OCI
library, each with 10 child rows, converted by the `quarlen` program into
mongo-java-server 1.47.0 once flat (the parents alone) and once with the
children embedded as an array in each parent's document. Prints the
program's peak resident memory (getrusage of the finished child) for both
runs and their difference. The reader holds one parent's children at a time,
so the embedding run must stay within a few MB of the flat one, whatever the
number of parents.

  /usr/bin/python3 bench/embed_memory_bench.py BUILD_DIR [PARENTS] [CHILDREN] [quarlen parameter]...

PARENTS defaults to 100 000 and CHILDREN (per parent) to 10. BUILD_DIR holds
`quarlen` and tests/libquarlen_fake_oci.so (configure with tests on). The
server comes from the peer cache that scripts/install_peers.sh fills. The
documents written are checked afterwards: as many as there are parents,
each with its children in key order.
"""
import os
import sqlite3
import sys
import tempfile

import pymongo

from e2e_bench import run_quarlen_session, start_server


def make_tables(folder, parents, children):
    db = sqlite3.connect(os.path.join(folder, "SCOTT.db"))
    db.executescript(
        "CREATE TABLE PARENTS (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(20), CREATED DATE);"
        "CREATE TABLE CHILDREN (ID NUMBER(10) PRIMARY KEY, PARENT_ID NUMBER(10),"
        " N NUMBER(4), AMOUNT NUMBER(10,2), NOTE VARCHAR2(40),"
        " CONSTRAINT FK_CHILDREN_PARENT FOREIGN KEY (PARENT_ID) REFERENCES PARENTS (ID));"
        "WITH RECURSIVE P(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM P WHERE X < %d) "
        "INSERT INTO PARENTS SELECT X, 'parent ' || X, '2021-04-23 10:20:30' FROM P;"
        "WITH RECURSIVE C(X) AS (SELECT 0 UNION ALL SELECT X + 1 FROM C WHERE X < %d) "
        "INSERT INTO CHILDREN SELECT X + 1, X / %d + 1, X %% %d, X * 0.25, 'note of child ' || X"
        " FROM C;"
        "CREATE INDEX CHILDREN_PARENT ON CHILDREN (PARENT_ID, ID);"
        % (parents, parents * children - 1, children, children))
    db.commit()
    db.close()


def session_text(collection, embed):
    text = ("[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
            "DestType=MongoCollection\nSourceSchema=SCOTT\nSourceTable=PARENTS\n"
            "Collection=%s\nLoadType=Replace\nDestFields=ID|NAME|CREATED\n" % collection)
    if embed:
        text += ("[Embed1]\nItem=SCOTT.PARENTS\nUnder=0\nKind=Children\nOwner=SCOTT\n"
                 "Table=CHILDREN\nConstraint=FK_CHILDREN_PARENT\nKeys=ID\nRelatedKeys=PARENT_ID\n"
                 "Field=children\nOmitEmpty=0\nFieldsMap=\n")
    return text


def check_documents(port, parents, children):
    client = pymongo.MongoClient("127.0.0.1", port)
    try:
        collection = client.bench.embedded
        count = collection.count_documents({})
        if count != parents:
            raise SystemExit("%d documents written for %d parents" % (count, parents))
        for id in (1, parents):
            document = collection.find_one({"ID": id})
            numbers = [child["N"] for child in document["children"]]
            if numbers != list(range(children)):
                raise SystemExit("parent %d has the children %s" % (id, numbers))
    finally:
        client.close()


def main():
    build = os.path.abspath(sys.argv[1])
    parents = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    children = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    extra = sys.argv[4:]
    with tempfile.TemporaryDirectory(prefix="quarlen-embed-bench.") as folder:
        make_tables(folder, parents, children)
        server, port = start_server()
        try:
            flat_seconds, flat_peak, _ = run_quarlen_session(
                build, folder, port, "flat", session_text("flat", False), extra)
            seconds, peak, _ = run_quarlen_session(
                build, folder, port, "embedded", session_text("embedded", True), extra)
            check_documents(port, parents, children)
        finally:
            server.kill()
            server.wait()
    print("parents converted:             %d, each with %d children" % (parents, children))
    print("flat run (parents alone):      %.1f s, peak %d KiB (%.1f MB)"
          % (flat_seconds, flat_peak, flat_peak / 1024.0))
    print("embedding run:                 %.1f s, peak %d KiB (%.1f MB)"
          % (seconds, peak, peak / 1024.0))
    print("embedding peak minus flat:     %+d KiB (%+.1f MB)"
          % (peak - flat_peak, (peak - flat_peak) / 1024.0))


if __name__ == "__main__":
    main()
