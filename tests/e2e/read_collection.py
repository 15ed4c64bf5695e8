#!/usr/bin/python3
"""Reads collections back with pymongo for the end-to-end tests.

  read_collection.py HOST PORT DATABASE [USER PASSWORD MECHANISM] -- COLLECTION...

Prints, per collection, "== name count" and then one line per document in
insertion order: the fields in stored order as name=type:value joined by
" | ". Types are int32, int64, double, bool, date (UTC, milliseconds),
string, decimal (its text), binary (its bytes in hexadecimal), doc and
array (their JSON text with the inner types named the same way). A server-made ObjectId "_id" is left out.
"""
import datetime
import sys

import pymongo
from bson.decimal128 import Decimal128
from bson.int64 import Int64
from bson.objectid import ObjectId
from bson.son import SON


def text(value):
    if isinstance(value, bool):
        return "bool:" + ("true" if value else "false")
    if isinstance(value, Int64):
        return "int64:%d" % value
    if isinstance(value, int):
        return "int32:%d" % value
    if isinstance(value, float):
        return "double:" + repr(value)
    if isinstance(value, datetime.datetime):
        return "date:" + value.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (value.microsecond // 1000)
    if isinstance(value, str):
        return "string:" + value
    if isinstance(value, Decimal128):
        return "decimal:" + str(value)
    if isinstance(value, bytes):
        return "binary:" + value.hex()
    if isinstance(value, dict):
        return "doc:{" + ", ".join("%s=%s" % (k, text(v)) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "array:[" + ", ".join(text(v) for v in value) + "]"
    if value is None:
        return "null"
    return type(value).__name__ + ":" + repr(value)


def main():
    args = sys.argv[1:]
    split = args.index("--")
    head, collections = args[:split], args[split + 1:]
    host, port, database = head[0], int(head[1]), head[2]
    options = {}
    if len(head) > 3:
        options = dict(username=head[3], password=head[4], authSource=database, authMechanism=head[5])
    client = pymongo.MongoClient(host, port, document_class=SON, tz_aware=False,
                                 serverSelectionTimeoutMS=5000, **options)
    try:
        for name in collections:
            documents = list(client[database][name].find())
            print("== %s %d" % (name, len(documents)))
            for document in documents:
                if isinstance(document.get("_id"), ObjectId):
                    del document["_id"]
                print(" | ".join("%s=%s" % (k, text(v)) for k, v in document.items()))
    finally:
        client.close()


if __name__ == "__main__":
    main()
