#!/usr/bin/python3
"""A small MongoDB server for the client tests.

It offers what the independent test servers do not: MONGODB-CR, the `eval`
command, logout with per-connection authentication, and scripted faults in its
replies (truncated replies, replies to unknown request IDs, query failures,
broken message lengths, malformed documents). It speaks the legacy opcodes
(OP_QUERY, OP_GET_MORE, OP_KILL_CURSORS answered by OP_REPLY) and OP_MSG.

Documents are encoded and decoded with pymongo's `bson` module and requests
are unpacked with mockupdb's message classes, so that no codec of the client
under test judges itself. mockupdb reads the cursor IDs of OP_KILL_CURSORS as
32-bit numbers, so that message is decoded here.

Usage:
  mongo_test_server.py --port P [--host H] [--max-wire-version N]
      [--user DB:NAME:PASSWORD]... [--require-auth] [--no-cr]
      [--scram-done-early] [--scram-iterations N] [--batch-size N]
      [--first-cursor-id N] [--record FILE]
      [--max-write-batch-size N] [--max-message-size BYTES]
      [--close-after-inserts N] [--silent-after-inserts N] [--insert-gate FILE]
      [--fault TARGET=KIND]... [--no-rename] [--no-drop-target]

A fault's TARGET is a command name (any letter case; "getmore" also names
OP_GET_MORE) or a collection name (legacy queries, find, getMore,
OP_GET_MORE, insert); KIND is one of FAULT_KINDS.
--max-write-batch-size and --max-message-size are the limits the handshake
announces. --close-after-inserts N answers N insert commands; the next one
is carried out but its connection is closed instead of answered (a
connection lost while a batch is under way). --silent-after-inserts N
answers N insert commands and then nothing more on that connection, which
stays open (a server that stops answering mid-run). The fault "silent"
never answers its target (a server that accepts and then says nothing).
--insert-gate FILE holds the
reply to every insert until FILE exists (a client that waits for the reply
before it goes on is seen to wait).
--no-rename answers renameCollection as an unknown command; --no-drop-target
refuses its "dropTarget": true as not implemented (as FerretDB 1.24 does).
--record writes one JSON line per request received: opcode, requestID,
length, the raw bytes in hexadecimal, the decoded document, its top-level
keys joined by commas and, for an insert, how many documents it carries.
"""

import argparse
import ast
import base64
import hashlib
import hmac
import json
import os
import socket
import socketserver
import struct
import sys
import threading
import time
from collections import OrderedDict

import bson
from bson import json_util
from bson.binary import Binary
from bson.int64 import Int64
import mockupdb

OP_REPLY = 1
OP_QUERY = 2004
OP_GET_MORE = 2005
OP_KILL_CURSORS = 2007
OP_MSG = 2013

REPLY_CURSOR_NOT_FOUND = 1
REPLY_QUERY_FAILURE = 2

# The largest request accepted, as a real server announces it.
MAX_MESSAGE_BYTES = 48000000
HEADER = struct.Struct("<iiii")

# Faults that replace the reply's content.
CONTENT_FAULTS = {
    "query_failure", "cursor_not_found", "no_documents", "ok0_errmsg",
    "ok0_no_errmsg", "write_concern_error", "bad_element_type",
    "unterminated_string", "bad_document_length", "bad_server_signature",
    "unauthorized", "write_errors_no_index", "short_n",
    "nan_wire_version", "scram_extension",
}
# Faults that break the reply's framing.
FRAME_FAULTS = {
    "truncated", "short_header", "unknown_response_to", "negative_length",
    "huge_length", "close", "silent",
}
FAULT_KINDS = CONTENT_FAULTS | FRAME_FAULTS

# Commands that an unauthenticated connection may run under --require-auth.
OPEN_COMMANDS = {
    "ismaster", "hello", "ping", "buildinfo", "getnonce", "authenticate",
    "saslstart", "saslcontinue", "logout",
}

SCRAM_ITERATIONS = {"SCRAM-SHA-1": 4096, "SCRAM-SHA-256": 15000}


class CommandError(Exception):
    """A command that fails with "ok": 0."""

    def __init__(self, errmsg, code, code_name=None):
        super().__init__(errmsg)
        self.errmsg = errmsg
        self.code = code
        self.code_name = code_name

    def reply(self):
        doc = OrderedDict([("ok", 0.0), ("errmsg", self.errmsg), ("code", self.code)])
        if self.code_name:
            doc["codeName"] = self.code_name
        return doc


def auth_failed():
    return CommandError("Authentication failed.", 18, "AuthenticationFailed")


def mongo_password_digest(user, password):
    return hashlib.md5(("%s:mongo:%s" % (user, password)).encode()).hexdigest()


class Request:
    """One decoded request."""

    def __init__(self, opcode, request_id, raw):
        self.opcode = opcode
        self.request_id = request_id
        self.raw = raw
        self.database = None
        self.collection = None  # for legacy queries and getMore
        self.command = None     # the command document, when the request is one
        self.query = None
        self.fields = None
        self.num_to_skip = 0
        self.num_to_return = 0
        self.cursor_id = 0
        self.cursor_ids = []

    @property
    def command_name(self):
        return next(iter(self.command)) if self.command else None

    def target_names(self):
        """The names a fault may be scripted for."""
        names = set()
        if self.command_name:
            names.add(self.command_name.lower())
            value = self.command[self.command_name]
            if isinstance(value, str):
                names.add(value)
            if self.command_name.lower() == "getmore":
                names.add(self.command.get("collection"))
        if self.collection:
            names.add(self.collection)
        if self.opcode == OP_GET_MORE:
            names.add("getmore")
        return names

    def as_record(self):
        document = self.command if self.command is not None else self.query
        return OrderedDict([
            ("opCode", self.opcode), ("requestID", self.request_id),
            ("length", len(self.raw)), ("hex", self.raw.hex()),
            ("namespace", self.database + "." + self.collection if self.collection else self.database),
            ("document", json.loads(json_util.dumps(document)) if document is not None else None),
            ("keys", ",".join(document) if document is not None else ""),
            ("documentCount", len(document.get("documents", [])) if self.command_name == "insert" else 0),
            ("cursorIds", self.cursor_ids),
        ])


def split_namespace(namespace):
    database, _, collection = namespace.partition(".")
    return database, collection


def decode_request(opcode, request_id, raw):
    body = raw[16:]
    request = Request(opcode, request_id, raw)
    if opcode == OP_QUERY:
        message = mockupdb.OpQuery.unpack(body, None, None, request_id)
        if isinstance(message, mockupdb.Command):
            request.database = message.namespace
            request.command = message.doc
        else:
            request.database, request.collection = split_namespace(message.namespace)
            request.query = message.doc
            request.fields = message.fields
            request.num_to_skip = message.num_to_skip
            request.num_to_return = message.num_to_return
    elif opcode == OP_MSG:
        message = mockupdb.OpMsg.unpack(body, None, None, request_id)
        request.database = message.namespace
        request.command = message.doc
    elif opcode == OP_GET_MORE:
        message = mockupdb.OpGetMore.unpack(body, None, None, request_id)
        request.database, request.collection = split_namespace(message.namespace)
        request.num_to_return = message.num_to_return
        request.cursor_id = message.cursor_id
    elif opcode == OP_KILL_CURSORS:
        # ZERO (4), numberOfCursorIDs (4), then 64-bit cursor IDs.
        count, = struct.unpack_from("<i", body, 4)
        if count < 0 or 8 + 8 * count > len(body):
            raise ValueError("OP_KILL_CURSORS with a bad cursor count %d" % count)
        request.cursor_ids = list(struct.unpack_from("<%dq" % count, body, 8))
    else:
        raise ValueError("unsupported opcode %d" % opcode)
    return request


def matches(document, query):
    """Top-level equality matching, enough for the client tests."""
    return all(key.startswith("$") or document.get(key) == value for key, value in query.items())


def project(document, fields):
    """Applies an inclusion or an exclusion projection."""
    if not fields:
        return document
    included = {key for key, value in fields.items() if value and key != "_id"}
    if included:
        return OrderedDict((key, value) for key, value in document.items()
                           if key in included or (key == "_id" and fields.get("_id", 1)))
    return OrderedDict((key, value) for key, value in document.items() if fields.get(key, 1))


class Store:
    """Databases of collections of documents, with server cursors."""

    def __init__(self, batch_size, first_cursor_id):
        self.lock = threading.RLock()
        self.databases = OrderedDict()
        self.cursors = {}
        # Wider than a double holds exactly, as the IDs of a real server are.
        self.next_cursor_id = first_cursor_id
        self.batch_size = batch_size

    def collection(self, database, name, create=False):
        if create:
            return self.databases.setdefault(database, OrderedDict()).setdefault(name, [])
        return self.databases.get(database, {}).get(name, [])

    def open_cursor(self, documents, batch):
        """Answers the first batch and the cursor ID (0 when nothing is left)."""
        first, rest = documents[:batch], documents[batch:]
        if not rest:
            return first, 0
        cursor_id = self.next_cursor_id
        self.next_cursor_id += 1
        self.cursors[cursor_id] = rest
        return first, cursor_id

    def more(self, cursor_id, batch):
        """Answers the next batch and the cursor ID, or None for an unknown cursor."""
        rest = self.cursors.pop(cursor_id, None)
        if rest is None:
            return None
        batch = batch or self.batch_size
        first, rest = rest[:batch], rest[batch:]
        if not rest:
            return first, 0
        self.cursors[cursor_id] = rest
        return first, cursor_id

    def kill(self, cursor_ids):
        return [cursor_id for cursor_id in cursor_ids if self.cursors.pop(cursor_id, None) is not None]


def op_reply(response_to, documents, flags=0, cursor_id=0, starting_from=0):
    body = struct.pack("<iqii", flags, cursor_id, starting_from, len(documents))
    body += b"".join(d if isinstance(d, bytes) else bson.encode(d) for d in documents)
    return HEADER.pack(16 + len(body), 0x5A5A, response_to, OP_REPLY) + body


def op_msg(response_to, document):
    payload = document if isinstance(document, bytes) else bson.encode(document)
    body = struct.pack("<IB", 0, 0) + payload
    return HEADER.pack(16 + len(body), 0x5A5A, response_to, OP_MSG) + body


def malformed_document(kind):
    """A reply document broken in the way the fault names."""
    if kind == "bad_element_type":
        # 0x20 is no BSON element type.
        element = b"\x20gone\x00"
    elif kind == "unterminated_string":
        element = b"\x02s\x00" + struct.pack("<i", 4) + b"abcX"
    else:
        element = b"\x10ok\x00" + struct.pack("<i", 1)
    declared = 4 + len(element) + 1
    if kind == "bad_document_length":
        declared += 8
    return struct.pack("<i", declared) + element + b"\x00"


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, options):
        self.address_family = socket.AF_INET6 if ":" in options.host else socket.AF_INET
        self.options = options
        self.store = Store(options.batch_size, options.first_cursor_id)
        self.users = {}
        for account in options.user:
            database, user, password = account.split(":", 2)
            self.users[(database, user)] = password
        self.faults = {}
        for fault in options.fault:
            target, _, kind = fault.partition("=")
            if kind not in FAULT_KINDS:
                raise SystemExit("unknown fault kind %r (known: %s)" % (kind, ", ".join(sorted(FAULT_KINDS))))
            self.faults[target.lower()] = kind
        self.record_lock = threading.Lock()
        self.inserts_answered = 0
        super().__init__((options.host, options.port), Connection)

    def fault_for(self, request):
        for name in request.target_names():
            if name and name.lower() in self.faults:
                return self.faults[name.lower()]
        return None

    def record(self, request):
        if not self.options.record:
            return
        with self.record_lock, open(self.options.record, "a") as out:
            out.write(json.dumps(request.as_record()) + "\n")


class Connection(socketserver.BaseRequestHandler):
    """One client connection: reads requests, answers them."""

    def setup(self):
        self.authenticated = set()
        self.nonce = None
        self.conversations = {}
        self.last_conversation_id = 0

    def handle(self):
        while True:
            raw = self.read_request()
            if raw is None:
                return
            length, request_id, _, opcode = HEADER.unpack_from(raw)
            request = decode_request(opcode, request_id, raw)
            self.server.record(request)
            if opcode == OP_KILL_CURSORS:
                with self.server.store.lock:
                    self.server.store.kill(request.cursor_ids)
                continue
            fault = self.server.fault_for(request)
            reply = self.answer(request, fault if fault in CONTENT_FAULTS else None)
            if request.command_name == "insert":
                if self.insert_limit_reached(self.server.options.close_after_inserts):
                    return
                if self.insert_limit_reached(self.server.options.silent_after_inserts):
                    fault = "silent"
                self.wait_for_gate()
            if not self.send(request, reply, fault if fault in FRAME_FAULTS else None):
                return

    def insert_limit_reached(self, limit):
        """True once `limit` inserts were answered; counts the ones before."""
        if limit is None:
            return False
        if self.server.inserts_answered >= limit:
            return True
        self.server.inserts_answered += 1
        return False

    def wait_for_gate(self):
        gate = self.server.options.insert_gate
        while gate and not os.path.exists(gate):
            time.sleep(0.02)

    def read_exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.request.recv(min(count - len(data), 65536))
            if not chunk:
                return None
            data += chunk
        return data

    def read_request(self):
        header = self.read_exactly(16)
        if header is None:
            return None
        length, = struct.unpack_from("<i", header)
        if length < 16 or length > MAX_MESSAGE_BYTES:
            return None
        body = self.read_exactly(length - 16)
        return None if body is None else header + body

    # -- replies ---------------------------------------------------------------

    def send(self, request, reply, fault):
        """Sends the reply, broken as the fault says; False closes the connection."""
        if fault == "close":
            return False
        if fault == "silent":
            # Holds the connection open, answering nothing, until the client goes.
            while self.request.recv(65536):
                pass
            return False
        if fault == "truncated":
            self.request.sendall(reply[:16 + (len(reply) - 16) // 2])
            return False
        if fault == "short_header":
            self.request.sendall(reply[:8])
            return False
        if fault == "unknown_response_to":
            reply = reply[:8] + struct.pack("<i", request.request_id + 1000) + reply[12:]
        elif fault == "negative_length":
            reply = struct.pack("<i", -100) + reply[4:]
        elif fault == "huge_length":
            # The rest never comes: a client that waits for it would hang,
            # so the connection is closed after a while.
            self.request.sendall(struct.pack("<i", 64 * 1024 * 1024) + reply[4:])
            time.sleep(3)
            return False
        self.request.sendall(reply)
        return True

    def answer(self, request, fault):
        if request.opcode == OP_MSG:
            return op_msg(request.request_id, self.command_reply(request, fault))
        if request.command is not None:
            return self.legacy_command_reply(request, fault)
        return self.legacy_query_reply(request, fault)

    def legacy_command_reply(self, request, fault):
        if fault == "query_failure":
            return op_reply(request.request_id, [{"$err": "scripted query failure", "code": 2}],
                            flags=REPLY_QUERY_FAILURE)
        if fault == "no_documents":
            return op_reply(request.request_id, [])
        if fault == "cursor_not_found":
            return op_reply(request.request_id, [], flags=REPLY_CURSOR_NOT_FOUND)
        return op_reply(request.request_id, [self.command_reply(request, fault)])

    def legacy_query_reply(self, request, fault):
        """OP_QUERY on a collection and OP_GET_MORE."""
        store = self.server.store
        if fault == "query_failure":
            return op_reply(request.request_id, [{"$err": "scripted query failure", "code": 2}],
                            flags=REPLY_QUERY_FAILURE)
        if fault == "cursor_not_found":
            return op_reply(request.request_id, [], flags=REPLY_CURSOR_NOT_FOUND)
        if fault in ("bad_element_type", "unterminated_string", "bad_document_length"):
            return op_reply(request.request_id, [malformed_document(fault)])
        if fault == "no_documents":
            return op_reply(request.request_id, [])
        if not self.may_run(request.database, "find"):
            return op_reply(request.request_id, [{"$err": "not authorized", "code": 13}],
                            flags=REPLY_QUERY_FAILURE)
        with store.lock:
            if request.opcode == OP_GET_MORE:
                more = store.more(request.cursor_id, request.num_to_return)
                if more is None:
                    return op_reply(request.request_id, [], flags=REPLY_CURSOR_NOT_FOUND)
                documents, cursor_id = more
                return op_reply(request.request_id, documents, cursor_id=cursor_id)
            query = request.query.get("$query", request.query)
            found = [project(d, request.fields)
                     for d in store.collection(request.database, request.collection) if matches(d, query)]
            found = found[request.num_to_skip:]
            wanted = request.num_to_return
            if wanted < 0 or wanted == 1:
                # A single batch and no cursor, as a server answers it.
                return op_reply(request.request_id, found[:abs(wanted)], starting_from=request.num_to_skip)
            documents, cursor_id = store.open_cursor(found, wanted or store.batch_size)
            return op_reply(request.request_id, documents, cursor_id=cursor_id,
                            starting_from=request.num_to_skip)

    def command_reply(self, request, fault):
        """The reply document of a command (OP_QUERY on $cmd or OP_MSG)."""
        if fault == "ok0_errmsg":
            return OrderedDict([("ok", 0.0), ("errmsg", "scripted command failure"), ("code", 2)])
        if fault == "query_failure":
            return OrderedDict([("ok", 0.0), ("errmsg", "scripted query failure"), ("code", 2)])
        if fault == "ok0_no_errmsg":
            return {"ok": 0.0}
        if fault == "unauthorized":
            return CommandError("not authorized on %s to execute command { %s: %s }"
                                % (request.database, request.command_name,
                                   json_util.dumps(request.command[request.command_name])),
                                13, "Unauthorized").reply()
        if fault == "cursor_not_found":
            return CommandError("cursor not found", 43, "CursorNotFound").reply()
        if fault in ("bad_element_type", "unterminated_string", "bad_document_length"):
            return malformed_document(fault)
        if not request.command_name:
            return CommandError("no command given", 59, "CommandNotFound").reply()
        name = request.command_name.lower()
        handler = getattr(self, "cmd_" + name, None)
        try:
            if handler is None:
                raise CommandError("no such command: '%s'" % request.command_name, 59, "CommandNotFound")
            if self.server.options.require_auth and name not in OPEN_COMMANDS \
                    and not self.may_run(self.acted_on(request), name):
                raise CommandError("command %s requires authentication" % request.command_name,
                                   13, "Unauthorized")
            reply = handler(request, fault)
        except CommandError as error:
            return error.reply()
        reply.setdefault("ok", 1.0)
        return reply

    @staticmethod
    def acted_on(request):
        """The database a command acts on: renameCollection runs on "admin"
        but needs the rights on the database of its collections, as MongoDB
        checks them."""
        if request.command_name.lower() == "renamecollection":
            return split_namespace(str(request.command["renameCollection"]))[0]
        return request.database

    def may_run(self, database, _command):
        if not self.server.options.require_auth:
            return True
        return any(db in (database, "admin") for db, _ in self.authenticated)

    # -- commands --------------------------------------------------------------

    def cmd_ismaster(self, request, fault):
        primary = not self.server.options.secondary
        reply = OrderedDict([("ismaster", primary), ("maxBsonObjectSize", 16 * 1024 * 1024),
                             ("maxMessageSizeBytes", self.server.options.max_message_size),
                             ("maxWriteBatchSize", self.server.options.max_write_batch_size),
                             ("minWireVersion", 0), ("maxWireVersion", self.server.options.max_wire_version)])
        if fault == "nan_wire_version":
            reply["maxWireVersion"] = float("nan")
        if self.server.options.set_name:
            reply["setName"] = self.server.options.set_name
            reply["secondary"] = not primary
        # Like MongoDB 4.0 (wire version 7) and later: the mechanisms of a
        # known user "db.name"; older servers do not know the field.
        asked = request.command.get("saslSupportedMechs")
        if asked and self.server.options.max_wire_version >= 7 and self.server.options.sasl_mechs:
            database, _, user = str(asked).partition(".")
            if (database, user) in self.server.users:
                reply["saslSupportedMechs"] = self.server.options.sasl_mechs.split(",")
        return reply

    cmd_hello = cmd_ismaster

    def cmd_ping(self, _request, _fault):
        return OrderedDict()

    def cmd_buildinfo(self, _request, _fault):
        return OrderedDict([("version", "3.4.0-quarlen-test"), ("versionArray", [3, 4, 0, 0])])

    def cmd_eval(self, request, _fault):
        """Answers the value of a literal (a number, text, list or document)."""
        try:
            return OrderedDict([("retval", ast.literal_eval(request.command["eval"]))])
        except (ValueError, SyntaxError):
            raise CommandError("eval: cannot evaluate %r" % request.command["eval"], 139, "JSInterpreterFailure")

    def cmd_getnonce(self, _request, _fault):
        self.refuse_cr()
        self.nonce = os.urandom(8).hex()
        return OrderedDict([("nonce", self.nonce)])

    def cmd_authenticate(self, request, _fault):
        self.refuse_cr()
        command = request.command
        user = command.get("user")
        password = self.server.users.get((request.database, user))
        nonce, self.nonce = self.nonce, None
        if password is None or nonce is None or command.get("nonce") != nonce:
            raise auth_failed()
        key = hashlib.md5((nonce + user + mongo_password_digest(user, password)).encode()).hexdigest()
        if command.get("key") != key:
            raise auth_failed()
        self.authenticated.add((request.database, user))
        return OrderedDict([("dbname", request.database), ("user", user)])

    def refuse_cr(self):
        if self.server.options.no_cr:
            raise CommandError("no such command: 'getnonce'", 59, "CommandNotFound")

    def cmd_logout(self, request, _fault):
        self.authenticated = {(db, user) for db, user in self.authenticated if db != request.database}
        return OrderedDict()

    def cmd_saslstart(self, request, fault):
        mechanism = request.command.get("mechanism")
        if mechanism not in SCRAM_ITERATIONS:
            raise CommandError("Received authentication for mechanism %s which is unknown or not enabled"
                               % mechanism, 2, "BadValue")
        payload = bytes(request.command.get("payload", b"")).decode()
        if not payload.startswith("n,,"):
            raise auth_failed()
        first_bare = payload[3:]
        items = dict(item.split("=", 1) for item in first_bare.split(","))
        user = items["n"].replace("=2C", ",").replace("=3D", "=")
        password = self.server.users.get((request.database, user))
        if password is None:
            raise auth_failed()
        salt = os.urandom(16)
        iterations = self.server.options.scram_iterations or SCRAM_ITERATIONS[mechanism]
        server_nonce = items["r"] + base64.b64encode(os.urandom(18)).decode()
        server_first = "r=%s,s=%s,i=%d" % (server_nonce, base64.b64encode(salt).decode(), iterations)
        if fault == "scram_extension":
            server_first = "m=quarlen-test," + server_first
        self.last_conversation_id += 1
        conversation_id = self.last_conversation_id
        self.conversations[conversation_id] = OrderedDict([
            ("mechanism", mechanism), ("database", request.database), ("user", user),
            ("password", password), ("salt", salt), ("iterations", iterations),
            ("first_bare", first_bare), ("server_first", server_first), ("nonce", server_nonce),
            ("step", 1)])
        return OrderedDict([("conversationId", conversation_id), ("done", False),
                            ("payload", Binary(server_first.encode()))])

    def cmd_saslcontinue(self, request, fault):
        conversation = self.conversations.get(request.command.get("conversationId"))
        if conversation is None:
            raise CommandError("No SASL session state found", 17, "ProtocolError")
        conversation_id = request.command["conversationId"]
        if conversation["step"] == 2:
            # The client's empty closing message.
            del self.conversations[conversation_id]
            return OrderedDict([("conversationId", conversation_id), ("done", True), ("payload", Binary(b""))])
        final = bytes(request.command.get("payload", b"")).decode()
        without_proof, _, proof = final.rpartition(",p=")
        items = dict(item.split("=", 1) for item in without_proof.split(","))
        if items.get("r") != conversation["nonce"] or items.get("c") != "biws":
            raise auth_failed()
        digest = hashlib.sha1 if conversation["mechanism"] == "SCRAM-SHA-1" else hashlib.sha256
        if conversation["mechanism"] == "SCRAM-SHA-1":
            secret = mongo_password_digest(conversation["user"], conversation["password"])
        else:
            secret = conversation["password"]
        salted = hashlib.pbkdf2_hmac(digest().name, secret.encode(), conversation["salt"],
                                     conversation["iterations"])
        auth_message = ",".join([conversation["first_bare"], conversation["server_first"], without_proof])
        client_key = hmac.new(salted, b"Client Key", digest).digest()
        stored_key = digest(client_key).digest()
        signature = hmac.new(stored_key, auth_message.encode(), digest).digest()
        expected = bytes(a ^ b for a, b in zip(client_key, signature))
        if base64.b64decode(proof) != expected:
            del self.conversations[conversation_id]
            raise auth_failed()
        server_key = hmac.new(salted, b"Server Key", digest).digest()
        server_signature = hmac.new(server_key, auth_message.encode(), digest).digest()
        if fault == "bad_server_signature":
            server_signature = bytes(b ^ 0xFF for b in server_signature)
        self.authenticated.add((conversation["database"], conversation["user"]))
        done = self.server.options.scram_done_early
        if done:
            del self.conversations[conversation_id]
        else:
            conversation["step"] = 2
        return OrderedDict([("conversationId", conversation_id), ("done", done),
                            ("payload", Binary(b"v=" + base64.b64encode(server_signature)))])

    def cmd_insert(self, request, fault):
        store = self.server.store
        command = request.command
        inserted = 0
        write_errors = []
        with store.lock:
            documents = store.collection(request.database, command["insert"], create=True)
            for index, document in enumerate(command.get("documents", [])):
                document = OrderedDict(document)
                if "_id" not in document:
                    document["_id"] = bson.ObjectId()
                    document.move_to_end("_id", last=False)
                if any(d["_id"] == document["_id"] for d in documents):
                    write_errors.append(OrderedDict([
                        ("index", index), ("code", 11000),
                        ("errmsg", "E11000 duplicate key error collection: %s.%s index: _id_ dup key: { _id: %s }"
                         % (request.database, command["insert"], json_util.dumps(document["_id"])))]))
                    if command.get("ordered", True):
                        break
                    continue
                documents.append(document)
                inserted += 1
        if fault == "write_errors_no_index":
            # Every document was written, yet one error names no document.
            write_errors.append(OrderedDict([("code", 2), ("errmsg", "scripted error without index")]))
        if fault == "short_n":
            inserted -= 1
        reply = OrderedDict([("n", inserted)])
        if write_errors:
            reply["writeErrors"] = write_errors
        if fault == "write_concern_error":
            reply["writeConcernError"] = OrderedDict([("code", 64), ("errmsg", "waiting for replication timed out")])
        return reply

    def cmd_find(self, request, _fault):
        store = self.server.store
        command = request.command
        with store.lock:
            found = [project(d, command.get("projection"))
                     for d in store.collection(request.database, command["find"])
                     if matches(d, command.get("filter", {}))]
            found = found[command.get("skip", 0):]
            if command.get("limit"):
                found = found[:abs(command["limit"])]
            if command.get("singleBatch"):
                documents, cursor_id = found[:command.get("batchSize", len(found))], 0
            else:
                documents, cursor_id = store.open_cursor(found, command.get("batchSize") or store.batch_size)
        return self.cursor_reply(request.database, command["find"], "firstBatch", documents, cursor_id)

    def cmd_getmore(self, request, _fault):
        store = self.server.store
        command = request.command
        with store.lock:
            more = store.more(int(command["getMore"]), command.get("batchSize", 0))
        if more is None:
            raise CommandError("cursor id %d not found" % command["getMore"], 43, "CursorNotFound")
        documents, cursor_id = more
        return self.cursor_reply(request.database, command["collection"], "nextBatch", documents, cursor_id)

    def cmd_killcursors(self, request, _fault):
        with self.server.store.lock:
            killed = self.server.store.kill([int(c) for c in request.command.get("cursors", [])])
        return OrderedDict([("cursorsKilled", [Int64(c) for c in killed])])

    @staticmethod
    def cursor_reply(database, collection, batch_name, documents, cursor_id):
        cursor = OrderedDict([("id", Int64(cursor_id)), ("ns", database + "." + collection),
                              (batch_name, documents)])
        return OrderedDict([("cursor", cursor)])

    def cmd_drop(self, request, _fault):
        with self.server.store.lock:
            collections = self.server.store.databases.get(request.database, {})
            if request.command["drop"] not in collections:
                raise CommandError("ns not found", 26, "NamespaceNotFound")
            del collections[request.command["drop"]]
        return OrderedDict([("ns", request.database + "." + request.command["drop"])])

    def cmd_create(self, request, _fault):
        with self.server.store.lock:
            collections = self.server.store.databases.setdefault(request.database, OrderedDict())
            if request.command["create"] in collections:
                raise CommandError("Collection %s.%s already exists." % (request.database, request.command["create"]),
                                   48, "NamespaceExists")
            collections[request.command["create"]] = []
        return OrderedDict()

    def cmd_renamecollection(self, request, _fault):
        options = self.server.options
        if options.no_rename:
            raise CommandError("no such command: 'renameCollection'", 59, "CommandNotFound")
        if request.database != "admin":
            raise CommandError("renameCollection may only be run against the admin database.", 13, "Unauthorized")
        drop_target = request.command.get("dropTarget", False)
        if drop_target and options.no_drop_target:
            raise CommandError('renameCollection: support for field "dropTarget" with non-default value true '
                               'is not implemented yet', 238, "NotImplemented")
        source_db, source = split_namespace(request.command["renameCollection"])
        target_db, target = split_namespace(request.command["to"])
        store = self.server.store
        with store.lock:
            sources = store.databases.get(source_db, {})
            if source not in sources:
                raise CommandError("Source collection %s does not exist" % request.command["renameCollection"],
                                   26, "NamespaceNotFound")
            targets = store.databases.setdefault(target_db, OrderedDict())
            if target in targets and not drop_target:
                raise CommandError("target namespace exists", 48, "NamespaceExists")
            targets[target] = sources.pop(source)
        return OrderedDict()

    def cmd_listdatabases(self, _request, _fault):
        with self.server.store.lock:
            names = list(self.server.store.databases)
        return OrderedDict([("databases", [OrderedDict([("name", n), ("sizeOnDisk", 1.0), ("empty", False)])
                                           for n in names]),
                            ("totalSize", float(len(names)))])

    def cmd_listcollections(self, request, _fault):
        with self.server.store.lock:
            names = list(self.server.store.databases.get(request.database, {}))
        batch = [OrderedDict([("name", n), ("type", "collection")]) for n in names]
        return self.cursor_reply(request.database, "$cmd.listCollections", "firstBatch", batch, 0)


def parse_options(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--max-wire-version", type=int, default=5)
    parser.add_argument("--user", action="append", default=[], help="DB:NAME:PASSWORD")
    parser.add_argument("--require-auth", action="store_true")
    parser.add_argument("--set-name", help="answer the handshake as a member of this replica set")
    parser.add_argument("--secondary", action="store_true", help="as a secondary, not the primary")
    parser.add_argument("--sasl-mechs", default="SCRAM-SHA-1,SCRAM-SHA-256",
                        help="what the handshake offers for a known user (wire version 7 on; "
                             "empty: the field is left out)")
    parser.add_argument("--no-cr", action="store_true", help="refuse getnonce and authenticate")
    parser.add_argument("--scram-done-early", action="store_true",
                        help="report done after the client's proof (no empty closing step)")
    parser.add_argument("--scram-iterations", type=int,
                        help="ask SCRAM clients for this many iterations (default 4096 / 15000)")
    parser.add_argument("--first-cursor-id", type=int, default=0x7A5F3C91E2D4B6C7,
                        help="the first cursor ID handed out (real servers use 63 random bits)")
    parser.add_argument("--batch-size", type=int, default=101)
    parser.add_argument("--max-write-batch-size", type=int, default=100000)
    parser.add_argument("--max-message-size", type=int, default=MAX_MESSAGE_BYTES)
    parser.add_argument("--close-after-inserts", type=int)
    parser.add_argument("--silent-after-inserts", type=int)
    parser.add_argument("--insert-gate")
    parser.add_argument("--record")
    parser.add_argument("--no-rename", action="store_true")
    parser.add_argument("--no-drop-target", action="store_true")
    parser.add_argument("--fault", action="append", default=[], help="TARGET=KIND")
    return parser.parse_args(argv)


def exit_with_parent():
    """Ends the server when the test that started it is gone (a test killed
    by a timeout cannot stop its peers)."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main(argv):
    options = parse_options(argv)
    server = Server(options)
    exit_with_parent()
    print("listening on %s:%d" % (options.host, options.port), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main(sys.argv[1:])
