#!/usr/bin/python3
"""Reads a collection back with pymongo, as an independent client, for the
writer tests.

  mongo_read_back.py HOST PORT DATABASE COLLECTION

Prints every document in natural (insertion) order with bson_peer.py's
description: "--- n" before document n, then one line per element,
path <TAB> type <TAB> value. A top-level "_id" that the server generated (an
ObjectId) is left out, since its value differs from run to run. A collection
that does not exist prints nothing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pymongo  # noqa: E402
from bson.objectid import ObjectId  # noqa: E402
from bson.son import SON  # noqa: E402

import bson_peer  # noqa: E402


def main():
    host, port, database, collection = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    client = pymongo.MongoClient(host, port, document_class=SON, tz_aware=True,
                                 serverSelectionTimeoutMS=5000, connect=True)
    try:
        for index, document in enumerate(client[database][collection].find()):
            if isinstance(document.get("_id"), ObjectId):
                del document["_id"]
            sys.stdout.write(bson_peer.describe(str(index), document))
    finally:
        client.close()


if __name__ == "__main__":
    main()
