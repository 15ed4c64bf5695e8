#!/usr/bin/python3
"""Compares the documents of a preview with what a run then wrote, with
pymongo for the end-to-end tests.

  compare_preview.py HOST PORT DATABASE [USER PASSWORD MECHANISM] -- PREVIEW COLLECTION:COUNT...

PREVIEW holds the preview's standard output, one relaxed extended JSON
document per line. Its lines are taken in order, COUNT for each collection,
and each must be the document at the same place of that collection (a
server-made ObjectId "_id" left out). Both sides are read into pymongo's
values and written again as relaxed extended JSON, so that a type or a
value that differs shows, and a spelling that does not (800.0 against 8E2)
does not. Prints one line per difference and exits 1 when there is one.
"""
import sys

import pymongo
from bson import json_util
from bson.objectid import ObjectId
from bson.son import SON

RELAXED = json_util.RELAXED_JSON_OPTIONS


def main():
    args = sys.argv[1:]
    split = args.index("--")
    head, tail = args[:split], args[split + 1:]
    host, port, database = head[0], int(head[1]), head[2]
    options = {}
    if len(head) > 3:
        options = dict(username=head[3], password=head[4], authSource=database,
                       authMechanism=head[5])
    with open(tail[0], encoding="utf-8") as preview:
        lines = [line for line in preview.read().split("\n") if line]
    client = pymongo.MongoClient(host, port, document_class=SON, tz_aware=True,
                                 serverSelectionTimeoutMS=5000, **options)
    problems = []
    at = 0
    try:
        for collection_and_count in tail[1:]:
            name, count = collection_and_count.rsplit(":", 1)
            stored = list(client[database][name].find().limit(int(count)))
            for index in range(int(count)):
                if at >= len(lines):
                    problems.append("preview has no line for %s #%d" % (name, index))
                    continue
                shown = json_util.dumps(json_util.loads(lines[at]), json_options=RELAXED)
                at += 1
                if index >= len(stored):
                    problems.append("%s has no document #%d" % (name, index))
                    continue
                document = stored[index]
                if isinstance(document.get("_id"), ObjectId):
                    del document["_id"]
                written = json_util.dumps(document, json_options=RELAXED)
                if shown != written:
                    problems.append("%s #%d: preview %s, written %s" % (name, index, shown, written))
    finally:
        client.close()
    if at != len(lines):
        problems.append("preview has %d lines, expected %d" % (len(lines), at))
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
