#!/usr/bin/python3
"""Independent BSON codec for the cross-check tests: pymongo's bson module.

  bson_peer.py describe FILE   decodes the concatenated documents in FILE and
                               prints their description
  bson_peer.py encode FILE     writes the table of documents below into FILE
                               (concatenated) and prints their description

A description lists every element, one line each, as
path <TAB> type <TAB> value, with "--- name" before each document. Values
are spelled so that both sides can write them exactly: texts and bytes in
hexadecimal, doubles as the hexadecimal of their 8 bytes, dates as
milliseconds. The types are the BSON element types in the terms of the
system's value model: a timestamp reads as a 64-bit integer, a symbol as a
string, binary subtypes 3 and 4 as one "uuid" and subtypes 0, 2 and 6 as one
"binary".
"""
import datetime
import re
import struct
import sys

import bson
from bson.binary import Binary, UuidRepresentation
from bson.code import Code
from bson.decimal128 import Decimal128
from bson.codec_options import CodecOptions
from bson.int64 import Int64
from bson.objectid import ObjectId
from bson.regex import Regex
from bson.son import SON
from bson.timestamp import Timestamp

OPTIONS = CodecOptions(document_class=SON, uuid_representation=UuidRepresentation.UNSPECIFIED,
                       tz_aware=True)
EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def hexof(data):
    return data.hex() if data else "-"


def describe_value(path, value, out):
    if value is None:
        out.append((path, "null", "-"))
    elif isinstance(value, bool):
        out.append((path, "bool", "true" if value else "false"))
    elif isinstance(value, Int64):
        out.append((path, "int64", str(int(value))))
    elif isinstance(value, int):
        out.append((path, "int32", str(value)))
    elif isinstance(value, float):
        out.append((path, "double", struct.pack("<d", value).hex()))
    elif isinstance(value, Decimal128):
        out.append((path, "decimal", str(value)))
    elif isinstance(value, Code):
        out.append((path, "code", hexof(str(value).encode("utf-8"))))
    elif isinstance(value, str):
        out.append((path, "string", hexof(value.encode("utf-8"))))
    elif isinstance(value, datetime.datetime):
        delta = value - EPOCH
        ms = (delta.days * 86400 + delta.seconds) * 1000 + delta.microseconds // 1000
        out.append((path, "date", str(ms)))
    elif isinstance(value, ObjectId):
        out.append((path, "objectid", value.binary.hex()))
    elif isinstance(value, Regex):
        out.append((path, "regex", hexof(value.pattern.encode("utf-8")) + "/" + regex_flags(value.flags)))
    elif isinstance(value, Binary) and value.subtype in (3, 4):
        out.append((path, "uuid", hexof(bytes(value))))
    elif isinstance(value, Binary) and value.subtype == 2:
        # The old binary subtype carries its own length inside the element;
        # the value model keeps the element's bytes as they are.
        out.append((path, "binary", hexof(struct.pack("<i", len(value)) + bytes(value))))
    elif isinstance(value, Binary) and value.subtype in (0, 6):
        out.append((path, "binary", hexof(bytes(value))))
    elif isinstance(value, bytes):
        out.append((path, "binary", hexof(value)))
    elif isinstance(value, Timestamp):
        out.append((path, "int64", str(value.time << 32 | value.inc)))
    elif isinstance(value, dict):
        out.append((path, "document", str(len(value))))
        for key, item in value.items():
            describe_value(path + "." + key if path else key, item, out)
    elif isinstance(value, list):
        out.append((path, "array", str(len(value))))
        for index, item in enumerate(value):
            describe_value(path + "." + str(index), item, out)
    else:
        raise TypeError("no description for %r at %s" % (value, path))


def regex_flags(flags):
    if isinstance(flags, str):
        return flags
    letters = ""
    for letter, bit in (("i", re.IGNORECASE), ("l", re.LOCALE), ("m", re.MULTILINE),
                        ("s", re.DOTALL), ("u", re.UNICODE), ("x", re.VERBOSE)):
        if flags & bit:
            letters += letter
    return letters


def describe(name, document):
    lines = []
    describe_value("", document, lines)
    text = "--- %s\n" % name
    for path, kind, value in lines[1:]:  # the first line is the document itself
        text += "%s\t%s\t%s\n" % (path, kind, value)
    return text


def table():
    """Documents encoded here for the system's reader; one per case."""
    oid = ObjectId(bytes.fromhex("5f1a2b3c4d5e6f7081920a1b"))
    when = datetime.datetime(2021, 4, 23, 10, 20, 30, 123000, tzinfo=datetime.timezone.utc)
    before_1970 = datetime.datetime(1950, 6, 1, 8, 0, 0, 0, tzinfo=datetime.timezone.utc)
    guid = bytes(range(16))
    return [
        ("scalars", SON([("d", 2.5), ("neg", -0.1), ("big", 1e300), ("s", "text"), ("empty", ""),
                         ("utf8", "gr\u00fc\u00dfe \u4e2d\u6587 \U0001F600"), ("t", True), ("f", False),
                         ("i32", 2147483647), ("i32min", -2147483648), ("i64", Int64(-5)),
                         ("i64big", Int64(9007199254740993)), ("n", None)])),
        ("dates", SON([("when", when), ("epoch", EPOCH), ("old", before_1970)])),
        ("special", SON([("oid", oid), ("re", Regex("^ab/c", "im")), ("code", Code("x = 1;")),
                         ("uuid4", Binary(guid, 4)), ("uuid3", Binary(guid, 3)),
                         ("bin", Binary(b"\x00\x01\xff", 0)), ("old", Binary(b"\x02\x00\x00\x00ab", 2)),
                         ("ts", Timestamp(1600000000, 7))])),
        ("nested", SON([("a", SON([("b", SON([("c", 1)])), ("x", "y")])), ("after", 1)])),
        ("arrays", SON([("ints", [1, 2, 3]), ("mixed", [1, "a", None, 2.5]), ("empty", []),
                        ("strs", ["a", "b"]), ("dbls", [1.5, 2.5]), ("bools", [True, False]),
                        ("dates", [when, before_1970]), ("docs", [SON([("k", 1)]), SON([("k", 2)])]),
                        ("nulls", [None, None]), ("i64s", [Int64(1), Int64(2)]), ("nested", [[1], [2, 3]]),
                        ("oids", [oid, oid])])),
        ("decimals", SON([("wide", Decimal128("123456789012345678901234567890")),
                          ("scale", Decimal128("12345678901234567890.1234567891")),
                          ("trailing", Decimal128("12.10")), ("small", Decimal128("-0.000001234")),
                          ("tiny", Decimal128("1E-7")), ("huge", Decimal128("1.23E+40")),
                          ("max", Decimal128("9999999999999999999999999999999999E+6111")),
                          ("min", Decimal128("1E-6176")), ("negzero", Decimal128("-0")),
                          ("nan", Decimal128("NaN")), ("inf", Decimal128("-Infinity")),
                          ("list", [Decimal128("1.5"), Decimal128("2")])])),
        ("repeat", SON([("k", 1), ("m", 2)])),
        ("empty", SON()),
    ]


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "describe":
        with open(path, "rb") as f:
            data = f.read()
        for index, document in enumerate(bson.decode_all(data, OPTIONS)):
            sys.stdout.write(describe(str(index), document))
    elif mode == "encode":
        with open(path, "wb") as f:
            for name, document in table():
                f.write(bson.BSON.encode(document, codec_options=OPTIONS))
        for name, document in table():
            sys.stdout.write(describe(name, bson.decode_all(bson.BSON.encode(document), OPTIONS)[0]))
    else:
        raise SystemExit("usage: bson_peer.py describe|encode FILE")


if __name__ == "__main__":
    main()
