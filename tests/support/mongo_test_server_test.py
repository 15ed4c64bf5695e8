#!/usr/bin/python3
"""Proves mongo_test_server.py right with pymongo as the client before it is
trusted to judge our own client: legacy opcodes, OP_MSG, MONGODB-CR,
SCRAM-SHA-1/256, logout, and the scripted faults (checked on raw bytes)."""

import hashlib
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from contextlib import closing, contextmanager

import bson
import pymongo
from pymongo.errors import (AutoReconnect, NetworkTimeout, DuplicateKeyError, OperationFailure,
                            WriteConcernError)

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mongo_test_server.py")
OP_REPLY, OP_QUERY, OP_GET_MORE, OP_KILL_CURSORS, OP_MSG = 1, 2004, 2005, 2007, 2013


def free_port(family=socket.AF_INET, host="127.0.0.1"):
    with closing(socket.socket(family)) as s:
        s.bind((host, 0))
        return s.getsockname()[1]


class RunningServer:
    def __init__(self, port, record, host):
        self.port = port
        self.record_file = record
        self.host = host

    def records(self):
        if not os.path.exists(self.record_file):
            return []
        with open(self.record_file) as f:
            return [json.loads(line) for line in f]

    def client(self, **kwargs):
        kwargs.setdefault("serverSelectionTimeoutMS", 5000)
        host = "[%s]" % self.host if ":" in self.host else self.host
        return pymongo.MongoClient(host, self.port, connect=True, **kwargs)


@contextmanager
def test_server(*args, host="127.0.0.1"):
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    port = free_port(family, host)
    with tempfile.TemporaryDirectory() as scratch:
        record = os.path.join(scratch, "requests.jsonl")
        process = subprocess.Popen([sys.executable, SERVER, "--host", host, "--port", str(port),
                                    "--record", record] + list(args), stdout=subprocess.DEVNULL)
        try:
            deadline = time.time() + 10
            while True:
                try:
                    socket.create_connection((host, port), timeout=1).close()
                    break
                except OSError:
                    if time.time() > deadline or process.poll() is not None:
                        raise RuntimeError("test server did not start")
                    time.sleep(0.05)
            yield RunningServer(port, record, host)
        finally:
            process.terminate()
            process.wait(10)


def raw_command(sock, request_id, database, command, flags=0):
    """Sends an OP_QUERY command written here byte by byte."""
    body = struct.pack("<i", flags) + (database + ".$cmd").encode() + b"\0"
    body += struct.pack("<ii", 0, 1) + bson.encode(command)
    sock.sendall(struct.pack("<iiii", 16 + len(body), request_id, 0, OP_QUERY) + body)


def receive_all(sock, timeout=5.0):
    """One reply: as many bytes as it declares when that is a sane length,
    else (and when the server closes early) whatever arrives."""
    sock.settimeout(timeout)
    data = b""
    try:
        while True:
            if len(data) >= 4:
                declared = struct.unpack_from("<i", data)[0]
                if 16 <= declared <= 48000000 and len(data) >= declared:
                    break
                if not 16 <= declared <= 48000000:
                    sock.settimeout(0.3)
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        pass
    return data


def parse_reply(data):
    length, request_id, response_to, opcode = struct.unpack_from("<iiii", data)
    flags, cursor_id, starting_from, returned = struct.unpack_from("<iqii", data, 16)
    return dict(length=length, response_to=response_to, opcode=opcode, flags=flags,
                cursor_id=cursor_id, returned=returned)


class LegacyOpcodes(unittest.TestCase):
    def test_find_over_batches_uses_op_query_and_op_get_more(self):
        with test_server("--max-wire-version", "2") as server:
            client = server.client()
            client.db.rows.insert_many([{"_id": i, "v": "x" * i} for i in range(10)])
            found = list(client.db.rows.find({}, batch_size=3))
            self.assertEqual([d["_id"] for d in found], list(range(10)))
            opcodes = [r["opCode"] for r in server.records()]
            self.assertIn(OP_GET_MORE, opcodes)
            self.assertNotIn(OP_MSG, opcodes)

    def test_kill_cursors_carries_64_bit_ids(self):
        with test_server("--max-wire-version", "2") as server:
            client = server.client()
            client.db.rows.insert_many([{"_id": i} for i in range(10)])
            cursor = client.db.rows.find({}, batch_size=2)
            next(cursor)
            cursor_id = cursor.cursor_id
            self.assertGreater(cursor_id, 2 ** 53)
            cursor.close()
            deadline = time.time() + 5
            while time.time() < deadline:
                kills = [r for r in server.records() if r["opCode"] == OP_KILL_CURSORS]
                if kills:
                    break
                time.sleep(0.05)
            self.assertEqual(kills[0]["cursorIds"], [cursor_id])
            self.assertEqual(kills[0]["length"], 32)

    def test_filter_and_projection(self):
        with test_server("--max-wire-version", "2") as server:
            client = server.client()
            client.db.rows.insert_many([{"_id": i, "a": i % 2, "b": i} for i in range(6)])
            found = list(client.db.rows.find({"a": 1}, {"b": 1, "_id": 0}))
            self.assertEqual(found, [{"b": 1}, {"b": 3}, {"b": 5}])


class OpMsgPath(unittest.TestCase):
    def test_insert_find_and_get_more_use_op_msg(self):
        with test_server("--max-wire-version", "8") as server:
            client = server.client()
            client.db.rows.insert_many([{"_id": i} for i in range(7)])
            self.assertEqual([d["_id"] for d in client.db.rows.find(batch_size=2)], list(range(7)))
            records = server.records()
            commands = [r["document"] and next(iter(r["document"])) for r in records if r["opCode"] == OP_MSG]
            self.assertIn("insert", commands)
            self.assertIn("getMore", commands)
            self.assertFalse([r for r in records if r["opCode"] in (OP_GET_MORE, OP_KILL_CURSORS)])

    def test_catalogue_and_drop(self):
        with test_server("--max-wire-version", "8") as server:
            client = server.client()
            client.shop.items.insert_one({"a": 1})
            self.assertIn("shop", client.list_database_names())
            self.assertEqual(client.shop.list_collection_names(), ["items"])
            client.shop.drop_collection("items")
            self.assertEqual(client.shop.list_collection_names(), [])

    def test_create_and_rename_with_and_without_drop_target(self):
        with test_server("--max-wire-version", "8") as server:
            client = server.client()
            client.shop.command("create", "items-new")
            with self.assertRaises(OperationFailure) as exists:
                client.shop.command("create", "items-new")
            self.assertEqual(exists.exception.code, 48)
            client.shop["items-new"].insert_one({"v": "new"})
            client.shop.items.insert_one({"v": "old"})
            with self.assertRaises(OperationFailure) as taken:
                client.admin.command("renameCollection", "shop.items-new", to="shop.items")
            self.assertEqual(taken.exception.code, 48)
            client.admin.command("renameCollection", "shop.items-new", to="shop.items", dropTarget=True)
            self.assertEqual([d["v"] for d in client.shop.items.find()], ["new"])
            self.assertEqual(client.shop.list_collection_names(), ["items"])
            with self.assertRaises(OperationFailure) as missing:
                client.admin.command("renameCollection", "shop.gone", to="shop.items")
            self.assertEqual(missing.exception.code, 26)

    def test_rename_refused_as_told(self):
        for option, code in (("--no-rename", 59), ("--no-drop-target", 238)):
            with self.subTest(option=option), test_server("--max-wire-version", "8", option) as server:
                client = server.client()
                client.shop.a.insert_one({"v": 1})
                with self.assertRaises(OperationFailure) as refused:
                    client.admin.command("renameCollection", "shop.a", to="shop.b", dropTarget=True)
                self.assertEqual(refused.exception.code, code)

    def test_eval_answers_the_literal(self):
        with test_server("--max-wire-version", "8") as server:
            reply = server.client().db.command("eval", "[1, 'two']")
            self.assertEqual(reply["retval"], [1, "two"])

    def test_duplicate_id_is_a_write_error(self):
        with test_server("--max-wire-version", "8") as server:
            rows = server.client().db.rows
            rows.insert_one({"_id": 1})
            with self.assertRaises(DuplicateKeyError):
                rows.insert_one({"_id": 1})

    def test_handshake_announces_the_limits_given(self):
        with test_server("--max-wire-version", "8", "--max-write-batch-size", "3",
                         "--max-message-size", "4000") as server:
            hello = server.client().admin.command("isMaster")
            self.assertEqual((hello["maxWriteBatchSize"], hello["maxMessageSizeBytes"]), (3, 4000))

    def test_insert_after_the_answered_ones_is_done_and_not_answered(self):
        with test_server("--max-wire-version", "8", "--close-after-inserts", "1") as server:
            client = server.client(retryWrites=False)
            client.db.rows.insert_one({"_id": 1})
            with self.assertRaises(AutoReconnect):
                client.db.rows.insert_one({"_id": 2})
            self.assertEqual(sorted(d["_id"] for d in client.db.rows.find()), [1, 2])

    def test_insert_after_the_answered_ones_is_done_and_never_answered(self):
        with test_server("--max-wire-version", "8", "--silent-after-inserts", "1") as server:
            client = server.client(retryWrites=False, socketTimeoutMS=500)
            client.db.rows.insert_one({"_id": 1})
            with self.assertRaises(NetworkTimeout):
                client.db.rows.insert_one({"_id": 2})

    def test_silent_fault_never_answers_its_command(self):
        with test_server("--max-wire-version", "8", "--fault", "ping=silent") as server:
            client = server.client(socketTimeoutMS=500)
            self.assertEqual(client.admin.command("buildInfo")["ok"], 1.0)
            with self.assertRaises(NetworkTimeout):
                client.admin.command("ping")

    def test_ipv6_loopback(self):
        with test_server("--max-wire-version", "8", host="::1") as server:
            self.assertEqual(server.client().admin.command("ping")["ok"], 1.0)


class Authentication(unittest.TestCase):
    USER = ("--user", "db:alice:s3cret", "--user", "db:a=b,c:pw", "--require-auth")

    def login(self, server, mechanism, user="alice", password="s3cret"):
        client = server.client(username=user, password=password, authSource="db",
                               authMechanism=mechanism)
        return client.db.command("insert", "rows", documents=[{"x": 1}])

    def test_right_password_for_every_mechanism(self):
        for mechanism in ("MONGODB-CR", "SCRAM-SHA-1", "SCRAM-SHA-256"):
            for early in ((), ("--scram-done-early",)):
                with self.subTest(mechanism=mechanism, early=early):
                    with test_server(*(self.USER + early)) as server:
                        self.assertEqual(self.login(server, mechanism)["n"], 1)

    def test_mechanism_negotiated_from_the_handshake(self):
        # pymongo asks for saslSupportedMechs and picks by the answer; a server
        # older than wire version 7 does not answer and SCRAM-SHA-1 is used.
        cases = [(("--max-wire-version", "8"), "SCRAM-SHA-256"),
                 (("--max-wire-version", "8", "--sasl-mechs", "SCRAM-SHA-1"), "SCRAM-SHA-1"),
                 (("--max-wire-version", "6"), "SCRAM-SHA-1")]
        for options, expected in cases:
            with self.subTest(options=options), test_server(*(self.USER + options)) as server:
                client = server.client(username="alice", password="s3cret", authSource="db")
                self.assertEqual(client.db.command("insert", "rows", documents=[{"x": 1}])["n"], 1)
                starts = [r["document"]["mechanism"] for r in server.records()
                          if r["document"] and next(iter(r["document"])) == "saslStart"]
                self.assertEqual(starts, [expected])

    def test_user_name_with_escaped_characters(self):
        with test_server(*self.USER) as server:
            self.assertEqual(self.login(server, "SCRAM-SHA-1", "a=b,c", "pw")["ok"], 1.0)

    def test_wrong_password_fails(self):
        for mechanism in ("MONGODB-CR", "SCRAM-SHA-1", "SCRAM-SHA-256"):
            with self.subTest(mechanism=mechanism), test_server(*self.USER) as server:
                with self.assertRaises(OperationFailure) as failure:
                    self.login(server, mechanism, password="wrong")
                self.assertEqual(failure.exception.code, 18)

    def test_cr_refused_when_disabled(self):
        with test_server("--no-cr", *self.USER) as server:
            with self.assertRaises(OperationFailure) as failure:
                self.login(server, "MONGODB-CR")
            self.assertEqual(failure.exception.code, 59)
            self.assertEqual(self.login(server, "SCRAM-SHA-1")["ok"], 1.0)

    def test_bad_server_signature_is_caught_by_the_client(self):
        with test_server("--fault", "saslContinue=bad_server_signature", *self.USER) as server:
            with self.assertRaises(OperationFailure) as failure:
                self.login(server, "SCRAM-SHA-1")
            self.assertIn("signature", str(failure.exception))

    def test_unauthenticated_and_logged_out_connections_are_refused(self):
        with test_server(*self.USER) as server:
            with self.assertRaises(OperationFailure) as failure:
                server.client().db.command("insert", "rows", documents=[{"x": 1}])
            self.assertEqual(failure.exception.code, 13)
            with closing(socket.create_connection(("127.0.0.1", server.port))) as sock:
                # CR by hand on one connection: getnonce, authenticate, insert, logout, insert.
                raw_command(sock, 1, "db", {"getnonce": 1})
                nonce = bson.decode(receive_all(sock, 2)[36:])["nonce"]
                digest = hashlib.md5(b"alice:mongo:s3cret").hexdigest()
                key = hashlib.md5((nonce + "alice" + digest).encode()).hexdigest()
                steps = [({"authenticate": 1, "nonce": nonce, "user": "alice", "key": key}, 1.0),
                         ({"insert": "rows", "documents": [{"y": 1}]}, 1.0),
                         ({"logout": 1}, 1.0),
                         ({"insert": "rows", "documents": [{"y": 2}]}, 0.0)]
                for request_id, (command, ok) in enumerate(steps, start=2):
                    raw_command(sock, request_id, "db", command)
                    self.assertEqual(bson.decode(receive_all(sock, 2)[36:])["ok"], ok, command)


class ScriptedFaults(unittest.TestCase):
    def exchange(self, fault, command=None):
        with test_server("--fault", "ping=" + fault) as server:
            with closing(socket.create_connection(("127.0.0.1", server.port))) as sock:
                raw_command(sock, 7, "admin", command or {"ping": 1})
                return receive_all(sock, 5)

    def test_truncated_reply_declares_more_than_it_sends(self):
        data = self.exchange("truncated")
        self.assertGreater(struct.unpack_from("<i", data)[0], len(data))

    def test_short_header(self):
        self.assertEqual(len(self.exchange("short_header")), 8)

    def test_unknown_response_to(self):
        self.assertEqual(parse_reply(self.exchange("unknown_response_to"))["response_to"], 1007)

    def test_broken_lengths(self):
        self.assertEqual(parse_reply(self.exchange("negative_length"))["length"], -100)
        data = self.exchange("huge_length")
        self.assertEqual(parse_reply(data)["length"], 64 * 1024 * 1024)
        self.assertLess(len(data), 1000)

    def test_query_failure_and_cursor_not_found_flags(self):
        reply = self.exchange("query_failure")
        self.assertEqual(parse_reply(reply)["flags"], 2)
        self.assertEqual(bson.decode(reply[36:])["$err"], "scripted query failure")
        reply = self.exchange("cursor_not_found")
        self.assertEqual((parse_reply(reply)["flags"], parse_reply(reply)["returned"]), (1, 0))

    def test_ok0_with_and_without_errmsg(self):
        self.assertEqual(bson.decode(self.exchange("ok0_errmsg")[36:]),
                         {"ok": 0.0, "errmsg": "scripted command failure", "code": 2})
        self.assertEqual(bson.decode(self.exchange("ok0_no_errmsg")[36:]), {"ok": 0.0})

    def test_no_documents(self):
        self.assertEqual(parse_reply(self.exchange("no_documents"))["returned"], 0)

    def test_malformed_documents_are_rejected_by_pymongo(self):
        for fault in ("bad_element_type", "unterminated_string", "bad_document_length"):
            with self.subTest(fault=fault):
                data = self.exchange(fault)
                self.assertEqual(parse_reply(data)["length"], len(data))
                with self.assertRaises(bson.errors.InvalidBSON):
                    bson.decode_all(data[36:])

    def test_insert_replies_that_do_not_add_up(self):
        for fault in ("write_errors_no_index", "short_n"):
            with self.subTest(fault=fault), test_server("--max-wire-version", "8", "--fault",
                                                        "insert=" + fault) as server:
                reply = server.client().db.command(
                    "insert", "rows", documents=[{"_id": 1}, {"_id": 2}], ordered=False,
                    check=False)
                if fault == "short_n":
                    self.assertEqual(reply["n"], 1)
                else:
                    self.assertEqual(reply["n"], 2)
                    self.assertNotIn("index", reply["writeErrors"][0])

    def test_unauthorized_fault(self):
        with test_server("--max-wire-version", "8", "--fault", "drop=unauthorized") as server:
            with self.assertRaises(OperationFailure) as refused:
                server.client().db.command("drop", "rows")
            self.assertEqual(refused.exception.code, 13)
            self.assertIn("not authorized on db to execute command { drop: ", str(refused.exception))

    def test_faults_reach_pymongo(self):
        with test_server("--fault", "ping=ok0_errmsg", "--fault", "other=close",
                         "--fault", "rows=write_concern_error", "--max-wire-version", "8") as server:
            client = server.client()
            with self.assertRaises(OperationFailure):
                client.admin.command("ping")
            with self.assertRaises(WriteConcernError):
                client.db.rows.insert_one({"a": 1})
            with self.assertRaises(AutoReconnect):
                client.db.other.find_one()


if __name__ == "__main__":
    unittest.main()
