#include "mongo/mongo_wire.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "mongo/mongo_wire_reply.h"

namespace quarlen {

namespace {

// Requests and replies of ordinary size need no growth of their buffers.
constexpr std::size_t kBufferReserve = 65536;
// Replies are read from the socket in pieces of at most this size.
constexpr std::size_t kReceivePiece = 65536;
constexpr std::size_t kHeaderPrefix = 12;  // messageLength, requestID, responseTo

void ReserveStream(TMemoryStream& stream) { stream.AppendBuffer()->reserve(kBufferReserve); }

// A command's name is its first key.
std::string CommandName(const IBSONDocument& command) {
    return command.ToKeyValueArray().AsArray().At(0, 0).AsString();
}

EMongoCommandError CommandFailure(const IBSONDocument& command, const IBSONDocument& reply) {
    try {
        std::string name = CommandName(command);
        TVariant errmsg = reply.GetItem("errmsg");
        if (errmsg.IsNull()) return EMongoCommandError("Unspecified error with \"" + name + "\"");
        return EMongoCommandError("Command \"" + name + "\" failed: " + errmsg.AsString());
    } catch (const std::exception&) {
        return EMongoCommandError("Command failed");
    }
}

// The server's message of a write error or write concern error.
std::string WriteErrorText(const TVariant& error) {
    IBSONDocumentPtr document = error.IsObject() ? error.AsDocument() : nullptr;
    std::string text = document ? TextOf(*document, "errmsg") : std::string();
    return text.empty() ? "Unspecified error with \"insert\"" : text;
}

}  // namespace

TMongoWire::TMongoWire(std::string databaseName, TMongoWireOptions options)
    : namespace_(std::move(databaseName)), options_(options), insertCommand_(NewBSONDocument()) {
    request_.reserve(kBufferReserve);
    ReserveStream(reply_);
}

TMongoWire::~TMongoWire() = default;

void TMongoWire::Open(const std::string& host, int port) {
    std::lock_guard send(sendLock_);
    std::lock_guard receive(receiveLock_);
    socket_.Disconnect();
    ClearQueue();
    maxWireVersion_ = 0;
    saslSupportedMechs_.clear();
    setName_.clear();
    writablePrimary_ = false;
    try {
        socket_.SetConnectTimeout(options_.ConnectTimeoutMs);
        socket_.Connect(host, port);
        if (options_.Tls.Enabled) socket_.StartTls(host, port, options_.Tls);
    } catch (const ETcpSocketError& e) {
        // The system's reason alone ("Connection refused") names neither the
        // server kind nor where it was looked for.
        throw EMongoConnectFailed("MongoWire: failed to connect to \"" + host + ":" +
                                  std::to_string(port) + "\": " + e.what());
    }
    socket_.SetNoDelay(true);
    if (options_.Handshake) Handshake();
}

// isMaster as OP_QUERY on "admin.$cmd" is understood by every server
// version; its maxWireVersion decides between OP_MSG and the legacy opcodes.
// A server that refuses it is spoken to with the legacy opcodes.
void TMongoWire::Handshake() {
    OpenHeader(OP_QUERY);
    AppendInt32(request_, 0);
    request_.append("admin.$cmd", sizeof "admin.$cmd");
    AppendInt32(request_, 0);
    AppendInt32(request_, -1);
    IBSONDocumentPtr isMaster = BuildBSONDocument({"isMaster", 1});
    if (!options_.SaslSupportedMechsFor.empty())
        isMaster->SetItem("saslSupportedMechs", TVariant(options_.SaslSupportedMechsFor));
    SaveBSON(*isMaster, request_, false);
    ReadMsg(CloseMsg(&reply_));
    std::string_view reply = reply_.Data();
    if (reply.size() < kReplyDocumentsOffset) ThrowInvalidResponse();
    if ((ReadInt32(reply, kReplyFlagsOffset) & kReplyQueryFailure) != 0 ||
        ReadInt32(reply, kReplyNumberReturnedOffset) <= 0)
        return;
    IBSONDocumentPtr hello = NewBSONDocument();
    hello->Load(reply_);
    const TVariant* version = hello->Find("maxWireVersion");
    if (version && (version->IsInteger() || version->Type() == VT_R8))
        maxWireVersion_ = static_cast<std::int32_t>(std::clamp(version->AsDouble(), 0.0, 1000.0));
    setName_ = TextOf(*hello, "setName");
    const TVariant* primary = hello->Find("ismaster");
    writablePrimary_ = primary && primary->Type() == VT_BOOL && primary->AsBool();
    const TVariant* mechs = hello->Find("saslSupportedMechs");
    if (mechs && mechs->IsArray() && !mechs->AsArray().IsBytes())
        for (const TVariant& mech : mechs->AsArray().Items())
            if (mech.Type() == VT_BSTR) saslSupportedMechs_.push_back(mech.AsString());
}

void TMongoWire::OpenHeader(std::int32_t opCode) {
    if (!socket_.Connected()) throw EMongoNotConnected("MongoWire: not connected");
    request_.clear();
    AppendInt32(request_, 0);  // messageLength, patched when sent
    AppendInt32(request_, 0);  // requestID, patched when sent
    AppendInt32(request_, 0);  // responseTo
    AppendInt32(request_, opCode);
}

void TMongoWire::OpenMsg(std::int32_t opCode, std::int32_t flags, std::string_view collection) {
    OpenHeader(opCode);
    AppendInt32(request_, flags);
    if (opCode == OP_KILL_CURSORS) return;
    request_.append(namespace_).append(1, '.').append(collection).append(1, '\0');
}

void TMongoWire::OpenCommandMsg(IBSONDocument& command) {
    OpenHeader(OP_MSG);
    AppendInt32(request_, 0);  // flagBits
    request_.push_back(0);     // section kind 0: the body
    std::size_t start = request_.size();
    SaveBSON(command, request_, false);
    // "$db" goes in as the body's last element: the terminator is replaced
    // by the element and written again, and the length patched.
    request_.pop_back();
    request_.push_back(0x02);
    request_.append("$db", 4);
    AppendInt32(request_, static_cast<std::int32_t>(namespace_.size() + 1));
    request_.append(namespace_).append(1, '\0');
    request_.push_back(0);
    PatchInt32(request_, start, static_cast<std::int32_t>(request_.size() - start));
}

std::int32_t TMongoWire::Enqueue(TMemoryStream* stream, bool ignored) {
    std::int32_t id = nextRequestID_;
    nextRequestID_ = id == std::numeric_limits<std::int32_t>::max() ? 1 : id + 1;
    if (!stream) return id;
    std::lock_guard lock(queueLock_);
    auto free = std::find_if(queue_.begin(), queue_.end(),
                             [](const TReplySlot& s) { return s.requestID == 0; });
    if (free == queue_.end()) {
        queue_.emplace_back();
        free = queue_.end() - 1;
    }
    *free = TReplySlot{id, stream, ignored};
    return id;
}

std::int32_t TMongoWire::CloseMsg(TMemoryStream* replyStream) { return Send(replyStream, false); }

std::int32_t TMongoWire::CloseMsgIgnoringReply() { return Send(&ignoredReply_, true); }

std::int32_t TMongoWire::Send(TMemoryStream* replyStream, bool ignored) {
    std::int32_t id = Enqueue(replyStream, ignored);
    PatchInt32(request_, 0, static_cast<std::int32_t>(request_.size()));
    PatchInt32(request_, 4, id);
    try {
        socket_.SendAll(request_.data(), request_.size());
    } catch (const ETcpSocketError&) {
        ClearQueue();
        throw;
    }
    return id;
}

void TMongoWire::ReadMsg(std::int32_t requestID) {
    std::lock_guard receive(receiveLock_);
    {
        std::lock_guard lock(queueLock_);
        auto slot = std::find_if(queue_.begin(), queue_.end(), [&](const TReplySlot& s) {
            return s.requestID == requestID && requestID != 0;
        });
        if (slot == queue_.end())
            throw EMongoException("MongoWire: ReadMsg called on not queued requestID");
        if (!slot->stream) {
            // Its reply arrived while another request was awaited.
            *slot = TReplySlot{};
            return;
        }
    }
    while (!ReadOneReply(requestID)) {
    }
}

bool TMongoWire::ReadOneReply(std::int32_t awaitedID) {
    char header[kHeaderPrefix];
    std::size_t got;
    try {
        got = socket_.ReceiveAll(header, sizeof header);
    } catch (const ETcpSocketError&) {
        ClearQueue();
        throw;
    }
    std::string_view prefix(header, got);
    if (got < kHeaderPrefix) {
        Abandon();
        throw EMongoException("MongoWire: invalid response");
    }
    std::int32_t length = ReadInt32(prefix, 0);
    std::int32_t responseTo = ReadInt32(prefix, 8);
    // Refused before anything is allocated for it.
    if (length < 16 || length > kMaxReplyBytes) {
        Abandon();
        throw EMongoException("MongoWire: invalid response");
    }
    TMemoryStream* stream = nullptr;
    {
        std::lock_guard lock(queueLock_);
        auto slot = std::find_if(queue_.begin(), queue_.end(), [&](const TReplySlot& s) {
            return s.requestID == responseTo && responseTo != 0 && s.stream != nullptr;
        });
        if (slot != queue_.end()) {
            stream = slot->stream;
            if (responseTo == awaitedID || slot->ignored)
                *slot = TReplySlot{};
            else
                slot->stream = nullptr;
        }
    }
    if (!stream) {
        // A reply to nothing we asked: the server is out of step with us.
        Abandon();
        throw EMongoTransferError("MongoWire: unexpected response, requestID:" +
                                  std::to_string(responseTo));
    }
    ReceiveBody(*stream, header, length);
    return responseTo == awaitedID;
}

void TMongoWire::ReceiveBody(TMemoryStream& stream, const char* header, std::int32_t length) {
    stream.Clear();
    std::string& data = *stream.AppendBuffer();
    data.append(header, kHeaderPrefix);
    std::size_t remaining = static_cast<std::size_t>(length) - kHeaderPrefix;
    while (remaining > 0) {
        std::size_t piece = std::min(remaining, kReceivePiece);
        std::size_t start = data.size();
        data.resize(start + piece);
        std::size_t got;
        try {
            got = socket_.ReceiveBuf(data.data() + start, piece);
        } catch (const ETcpSocketError&) {
            ClearQueue();
            throw;
        }
        data.resize(start + got);
        if (got == 0) {
            Abandon();
            throw EMongoException("MongoWire: response aborted");
        }
        remaining -= got;
    }
    stream.Seek(static_cast<std::int64_t>(std::min(data.size(), kReplyDocumentsOffset)),
                TSeekOrigin::Begin);
}

void TMongoWire::Abandon() {
    socket_.Disconnect();
    ClearQueue();
}

void TMongoWire::ClearQueue() {
    std::lock_guard lock(queueLock_);
    queue_.clear();
}

void TMongoWire::ForgetReplyStream(const TMemoryStream* stream) {
    std::lock_guard lock(queueLock_);
    for (TReplySlot& slot : queue_) {
        if (slot.stream == stream) slot = TReplySlot{slot.requestID, &ignoredReply_, true};
    }
}

IBSONDocumentPtr TMongoWire::Get(const std::string& collection, const IBSONDocumentPtr& query,
                                 const IBSONDocumentPtr& fields) {
    std::lock_guard send(sendLock_);
    if (!UsesOpMsg()) return LegacyGet(collection, query, fields);
    if (collection == "$cmd") return CommandGet(query ? query : NewBSONDocument());
    return FindGet(collection, query, fields);
}

IBSONDocumentPtr TMongoWire::LegacyGet(const std::string& collection, const IBSONDocumentPtr& query,
                                       const IBSONDocumentPtr& fields) {
    OpenMsg(OP_QUERY, 0, collection);
    AppendInt32(request_, 0);  // numberToSkip
    AppendInt32(request_, 1);  // numberToReturn
    SaveBSON(query ? *query : *NewBSONDocument(), request_, false);
    if (fields) SaveBSON(*fields, request_, false);
    ReadMsg(CloseMsg(&reply_));
    std::string_view reply = reply_.Data();
    if (reply.size() < kReplyDocumentsOffset) ThrowInvalidResponse();
    std::int32_t flags = ReadInt32(reply, kReplyFlagsOffset);
    if (flags & kReplyCursorNotFound) throw EMongoQueryError("MongoWire.Get: cursor not found");
    if (ReadInt32(reply, kReplyNumberReturnedOffset) == 0)
        throw EMongoQueryError("MongoWire.Get: no documents returned");
    IBSONDocumentPtr result = NewBSONDocument();
    result->Load(reply_);
    if (flags & kReplyQueryFailure)
        throw EMongoQueryError("MongoWire.Get: " + TextOf(*result, "$err"));
    return result;
}

IBSONDocumentPtr TMongoWire::CommandGet(const IBSONDocumentPtr& command) {
    OpenCommandMsg(*command);
    ReadMsg(CloseMsg(&reply_));
    IBSONDocumentPtr result = NewBSONDocument();
    LoadBSON(*result, OpMsgBody(reply_.Data()));
    return result;
}

// A query for one document as a find command of a single batch.
IBSONDocumentPtr TMongoWire::FindGet(const std::string& collection, const IBSONDocumentPtr& query,
                                     const IBSONDocumentPtr& fields) {
    IBSONDocumentPtr find =
        BuildBSONDocument({"find", collection, "filter", query ? query : NewBSONDocument()});
    if (fields) find->SetItem("projection", fields);
    find->SetItem("limit", 1);
    find->SetItem("singleBatch", true);
    OpenCommandMsg(*find);
    ReadMsg(CloseMsg(&reply_));
    std::string_view body = OpMsgBody(reply_.Data());
    TCursorBatch batch;
    ReadCursorBatch(body, batch);
    if (!batch.ok) ThrowQueryRefused(body, "MongoWire.Get: ");
    if (batch.documents.empty()) throw EMongoQueryError("MongoWire.Get: no documents returned");
    IBSONDocumentPtr result = NewBSONDocument();
    LoadBSON(*result, body.substr(batch.documents.front()));
    return result;
}

IBSONDocumentPtr TMongoWire::RunCommand(const IBSONDocumentPtr& command) {
    IBSONDocumentPtr reply = Get("$cmd", command);
    if (IsNumericOne(reply->GetItem("ok"))) return reply;
    throw CommandFailure(command ? *command : *NewBSONDocument(), *reply);
}

void TMongoWire::Insert(const std::string& collection, const IBSONDocumentPtr& document) {
    if (!document) throw EMongoException("MongoWire.Insert: Doc required");
    std::lock_guard send(sendLock_);
    insertCommand_->SetItem("insert", collection);
    insertCommand_->SetItem("documents", TVariantArray(VT_UNKNOWN, {TVariant(document)}));
    // A null value is left out of the saved document.
    insertCommand_->SetItem("writeConcern",
                            writeConcern_ ? TVariant(writeConcern_) : TVariant::Null());
    IBSONDocumentPtr reply = RunCommand(insertCommand_);
    CheckWriteErrors(*reply);
}

// An acknowledged insert may still have failed: a duplicate key, a
// validation error or a write concern that was not met come back in an
// "ok": 1 reply.
void TMongoWire::CheckWriteErrors(const IBSONDocument& reply) {
    const TVariant* errors = reply.Find("writeErrors");
    if (errors && errors->IsArray() && errors->AsArray().Count() > 0)
        throw EMongoCommandError(WriteErrorText(errors->AsArray().Item(0)));
    const TVariant* concern = reply.Find("writeConcernError");
    if (concern && concern->IsObject()) throw EMongoCommandError(WriteErrorText(*concern));
}

bool TMongoWire::Ping() {
    std::lock_guard send(sendLock_);
    std::string saved = std::exchange(namespace_, "admin");
    bool answered = false;
    try {
        answered = IsNumericOne(Get("$cmd", BuildBSONDocument({"ping", 1}))->GetItem("ok"));
    } catch (const std::exception&) {
        answered = false;
    }
    namespace_ = std::move(saved);
    return answered;
}

}  // namespace quarlen
