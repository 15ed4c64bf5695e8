#include "mongo/mongo_wire.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "mongo/mongo_wire_reply.h"

namespace quarlen {

namespace {

// Requests and replies of ordinary size need no growth of their buffers.
constexpr std::size_t kBufferReserve = 65536;
// Replies are read from the socket in pieces of at most this size.
constexpr std::size_t kReceivePiece = 65536;
constexpr std::size_t kHeaderPrefix = 12;  // messageLength, requestID, responseTo

// Milliseconds as seconds: "300", "0.5".
std::string SecondsText(int milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    int rest = milliseconds % 1000;
    if (rest == 0) return text;
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return text + "." + fraction;
}

void ReserveStream(TMemoryStream& stream) { stream.AppendBuffer()->reserve(kBufferReserve); }

// A command's name is its first key.
std::string CommandName(const IBSONDocument& command) {
    return command.ToKeyValueArray().AsArray().At(0, 0).AsString();
}

// A whole number of any numeric kind (servers send counts and codes as
// 32-bit or 64-bit integers, some as doubles); none for anything else.
std::optional<std::int64_t> WholeNumber(const TVariant* value) {
    if (!value) return std::nullopt;
    if (value->IsInteger()) {
        if (value->Type() == VT_UI8 &&
            value->AsUInt64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value->AsInt64();
    }
    if (value->Type() != VT_R8 && value->Type() != VT_R4) return std::nullopt;
    double number = value->AsDouble();
    if (!(number >= -9.0e15 && number <= 9.0e15) || number != std::floor(number))
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

// The server's error code; 0 when it gave none that fits.
int ErrorCode(const IBSONDocument& reply) {
    std::optional<std::int64_t> code = WholeNumber(reply.Find("code"));
    if (!code || *code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(*code);
}

EMongoCommandError CommandFailure(const IBSONDocument& command, const IBSONDocument& reply) {
    try {
        std::string name = CommandName(command);
        TVariant errmsg = reply.GetItem("errmsg");
        int code = ErrorCode(reply);
        if (errmsg.IsNull())
            return EMongoCommandError("Unspecified error with \"" + name + "\"", code);
        return EMongoCommandError("Command \"" + name + "\" failed: " + errmsg.AsString(), code);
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

constexpr std::int64_t kDuplicateKey = 11000;

// mongo-java-server counts every document it was sent in "n", also those it
// refused as duplicates. A duplicate key is never written, so such a reply
// still tells each document's fate; any other write error does not.
bool CountsRefusedDuplicates(const TVariant& errors, std::int64_t inserted, std::size_t sent) {
    if (inserted != static_cast<std::int64_t>(sent)) return false;
    const TVariantArray& list = errors.AsArray();
    for (std::size_t k = 0; k < list.Count(); ++k) {
        IBSONDocumentPtr entry = list.Item(k).AsDocument();
        if (!entry || WholeNumber(entry->Find("code")) != kDuplicateKey) return false;
    }
    return list.Count() > 0;
}

std::string UntrustedText(const std::string& reason) {
    return "the server's reply to the insert cannot be trusted (" + reason +
           "): the row may or may not have been written";
}

}  // namespace

TNamespaceSwitch::TNamespaceSwitch(TMongoWire& wire, const std::string& database)
    : wire_(wire), saved_(wire.Namespace()) {
    wire_.SetNamespace(database);
}

TNamespaceSwitch::~TNamespaceSwitch() { wire_.SetNamespace(saved_); }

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
    limits_ = TMongoServerLimits{};
    saslSupportedMechs_.clear();
    setName_.clear();
    writablePrimary_ = false;
    peer_ = host + ":" + std::to_string(port);
    try {
        socket_.SetConnectTimeout(options_.ConnectTimeoutMs);
        socket_.SetIoTimeout(options_.SocketTimeoutMs);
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
    // A version that is no finite number (NaN) counts as none.
    if (version && (version->IsInteger() || version->Type() == VT_R8) &&
        std::isfinite(version->AsDouble()))
        maxWireVersion_ = static_cast<std::int32_t>(std::clamp(version->AsDouble(), 0.0, 1000.0));
    ReadLimits(*hello);
    setName_ = TextOf(*hello, "setName");
    const TVariant* primary = hello->Find("ismaster");
    writablePrimary_ = primary && primary->Type() == VT_BOOL && primary->AsBool();
    const TVariant* mechs = hello->Find("saslSupportedMechs");
    if (mechs && mechs->IsArray() && !mechs->AsArray().IsBytes())
        for (const TVariant& mech : mechs->AsArray().Items())
            if (mech.Type() == VT_BSTR) saslSupportedMechs_.push_back(mech.AsString());
}

// A limit the server does not give, or gives as nonsense, keeps its default;
// none is taken above what this client accepts in a reply.
void TMongoWire::ReadLimits(const IBSONDocument& hello) {
    auto read = [&](const char* key, std::int32_t& limit) {
        const TVariant* value = hello.Find(key);
        if (!value || !(value->IsInteger() || value->Type() == VT_R8)) return;
        double number = value->AsDouble();
        if (number >= 1)
            limit = static_cast<std::int32_t>(std::min(number, double{kMaxReplyBytes}));
    };
    read("maxBsonObjectSize", limits_.MaxBsonObjectSize);
    read("maxMessageSizeBytes", limits_.MaxMessageSizeBytes);
    read("maxWriteBatchSize", limits_.MaxWriteBatchSize);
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
    Transfer([&] { socket_.SendAll(request_.data(), request_.size()); });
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
    std::size_t got = Transfer([&] { return socket_.ReceiveAll(header, sizeof header); });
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
        std::size_t got = Transfer([&] { return socket_.ReceiveBuf(data.data() + start, piece); });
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

template <class Call>
auto TMongoWire::Transfer(Call call) -> decltype(call()) {
    try {
        return call();
    } catch (const ETcpSocketTimeout&) {
        Abandon();
        throw EMongoTimeout("MongoWire: no reply from \"" + peer_ + "\" within " +
                            SecondsText(options_.SocketTimeoutMs) + " s");
    } catch (const ETcpSocketStopped&) {
        Abandon();
        throw EMongoStopped("MongoWire: the wait for \"" + peer_ + "\" was ended by a stop request");
    } catch (const ETcpSocketError&) {
        ClearQueue();
        throw;
    }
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
    return ReadLegacyReply(CloseMsg(&reply_));
}

IBSONDocumentPtr TMongoWire::ReadLegacyReply(std::int32_t requestID) {
    ReadMsg(requestID);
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
    return ReadCommandReply(CloseMsg(&reply_));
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

IBSONDocumentPtr TMongoWire::RunAdminCommand(const IBSONDocumentPtr& command) {
    std::lock_guard send(sendLock_);
    TNamespaceSwitch admin(*this, "admin");
    return RunCommand(command);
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
// "ok": 1 reply. A reply that does not add up leaves the row's fate unknown.
void TMongoWire::CheckWriteErrors(const IBSONDocument& reply) {
    TMongoInsertOutcome outcome;
    std::string untrusted = ReadWriteErrors(reply, 0, 1, outcome);
    if (!untrusted.empty())
        throw EMongoUnknownWrite(UntrustedText(untrusted));
    if (!outcome.Errors.empty()) throw EMongoCommandError(outcome.Errors.front().Message);
}

namespace {

// Room for everything of an insert message but its documents: the header,
// the namespace, the command's own fields and the sequence's identifier.
constexpr std::size_t kInsertOverhead = 256;
// A server takes a command document this much larger than its largest
// document, so that a document of the largest size fits into one.
constexpr std::size_t kCommandSlack = 16 * 1024;

std::size_t DecimalDigits(std::size_t value) {
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

void TMongoWire::InsertMany(const std::string& collection, std::string_view documents,
                            const std::vector<std::size_t>& ends, TMongoInsertOutcome& outcome) {
    std::lock_guard send(sendLock_);
    outcome.Clear();
    std::size_t first = 0;
    while (first < ends.size()) {
        std::size_t past = InsertPartEnd(ends, first);
        if (past == first) {
            // Alone it is still too large: the server would not take it.
            std::size_t size = ends[first] - (first == 0 ? 0 : ends[first - 1]);
            outcome.Errors.push_back({first, "the document of " + std::to_string(size) +
                                                 " bytes is larger than the server takes (" +
                                                 std::to_string(MaxInsertDocumentBytes()) +
                                                 " bytes)"});
            outcome.Answered = ++first;
            continue;
        }
        InsertPart(collection, documents, ends, first, past, outcome);
        first = past;
    }
}

std::size_t TMongoWire::InsertOverhead() const {
    std::size_t concern = writeConcern_ ? SaveBSON(*writeConcern_, false).size() : 0;
    return kInsertOverhead + namespace_.size() + concern;
}

std::size_t TMongoWire::InsertMessageLimit() const {
    std::size_t limit = static_cast<std::size_t>(limits_.MaxMessageSizeBytes);
    if (UsesOpMsg()) return limit;
    return std::min(limit, static_cast<std::size_t>(limits_.MaxBsonObjectSize) + kCommandSlack);
}

std::size_t TMongoWire::MaxInsertDocumentBytes() const {
    std::size_t limit = InsertMessageLimit();
    std::size_t room = limit > InsertOverhead() + 16 ? limit - InsertOverhead() - 16 : 0;
    return std::min(room, static_cast<std::size_t>(limits_.MaxBsonObjectSize));
}

std::size_t TMongoWire::InsertPartEnd(const std::vector<std::size_t>& ends,
                                      std::size_t first) const {
    std::size_t limit = InsertMessageLimit();
    std::size_t used = InsertOverhead();
    std::size_t past = first;
    std::size_t maxCount = static_cast<std::size_t>(limits_.MaxWriteBatchSize);
    while (past < ends.size() && past - first < maxCount) {
        std::size_t size = ends[past] - (past == 0 ? 0 : ends[past - 1]);
        if (size > static_cast<std::size_t>(limits_.MaxBsonObjectSize)) break;
        // An array element of the legacy command adds its type, key and terminator.
        std::size_t element = UsesOpMsg() ? size : size + DecimalDigits(past - first) + 2;
        if (used + element > limit) break;
        if (past > first && used + element > kMaxInsertPartBytes) break;
        used += element;
        ++past;
    }
    return past;
}

void TMongoWire::InsertPart(const std::string& collection, std::string_view documents,
                            const std::vector<std::size_t>& ends, std::size_t first,
                            std::size_t past, TMongoInsertOutcome& outcome) {
    OpenInsertMsg(collection);
    for (std::size_t i = first; i < past; ++i) {
        std::size_t start = i == 0 ? 0 : ends[i - 1];
        AppendInsertDocument(documents.substr(start, ends[i] - start), i - first);
    }
    CloseInsertMsg();
    IBSONDocumentPtr reply;
    std::string refusal;
    try {
        reply = ReadCommandReply(CloseMsg(&reply_));
        if (!IsNumericOne(reply->GetItem("ok")))
            refusal = CommandFailure(*BuildBSONDocument({"insert", collection}), *reply).what();
    } catch (const EMongoQueryError& e) {
        // A legacy server's query failure: answered, nothing written.
        refusal = e.what();
    }
    outcome.Answered = past;
    if (!refusal.empty()) {
        for (std::size_t i = first; i < past; ++i) outcome.Errors.push_back({i, refusal});
        return;
    }
    std::string untrusted = ReadWriteErrors(*reply, first, past, outcome);
    if (untrusted.empty()) return;
    // Which documents were written cannot be told: all of them are of
    // unknown fate, none is taken as written or as refused.
    outcome.Errors.erase(std::remove_if(outcome.Errors.begin(), outcome.Errors.end(),
                                        [&](const TMongoWriteError& e) { return e.Index >= first; }),
                         outcome.Errors.end());
    for (std::size_t i = first; i < past; ++i)
        outcome.Errors.push_back({i, UntrustedText(untrusted), true});
}

std::string TMongoWire::ReadWriteErrors(const IBSONDocument& reply, std::size_t first,
                                        std::size_t past, TMongoInsertOutcome& outcome) const {
    const std::size_t sent = past - first;
    std::vector<bool> refused(sent, false);
    std::size_t refusedCount = 0;
    const TVariant* errors = reply.Find("writeErrors");
    if (errors && !errors->IsArray()) return "\"writeErrors\" is not an array";
    const std::size_t listed = errors ? errors->AsArray().Count() : 0;
    for (std::size_t k = 0; k < listed; ++k) {
        TVariant error = errors->AsArray().Item(k);
        IBSONDocumentPtr entry = error.IsObject() ? error.AsDocument() : nullptr;
        std::optional<std::int64_t> at = entry ? WholeNumber(entry->Find("index")) : std::nullopt;
        if (!at || *at < 0 || static_cast<std::size_t>(*at) >= sent ||
            refused[static_cast<std::size_t>(*at)])
            return "a write error without a usable index";
        refused[static_cast<std::size_t>(*at)] = true;
        ++refusedCount;
        outcome.Errors.push_back({first + static_cast<std::size_t>(*at), WriteErrorText(error)});
    }
    std::optional<std::int64_t> inserted = WholeNumber(reply.Find("n"));
    if (!inserted || (*inserted != static_cast<std::int64_t>(sent - refusedCount) &&
                      !(errors && CountsRefusedDuplicates(*errors, *inserted, sent))))
        return "it counts " + (inserted ? std::to_string(*inserted) : std::string("no")) +
               " documents inserted of " + std::to_string(sent) + " sent, " +
               std::to_string(refusedCount) + " refused";
    // A write concern that was not met leaves the documents of the part
    // without the acknowledgement asked for: each counts as failed.
    const TVariant* concern = reply.Find("writeConcernError");
    if (concern && concern->IsObject())
        for (std::size_t i = first; i < past; ++i)
            if (!refused[i - first]) outcome.Errors.push_back({i, WriteErrorText(*concern)});
    std::sort(
        outcome.Errors.begin(), outcome.Errors.end(),
        [](const TMongoWriteError& a, const TMongoWriteError& b) { return a.Index < b.Index; });
    return {};
}

// OP_MSG: the command in the body and the documents as a document sequence
// named "documents". OP_QUERY: one insert command whose "documents" array,
// written last, is filled element by element.
void TMongoWire::OpenInsertMsg(const std::string& collection) {
    IBSONDocumentPtr command = BuildBSONDocument({"insert", collection, "ordered", false});
    if (writeConcern_) command->SetItem("writeConcern", writeConcern_);
    if (UsesOpMsg()) {
        OpenCommandMsg(*command);
        request_.push_back(1);  // section kind 1: a document sequence
        insertSizeAt_ = request_.size();
        AppendInt32(request_, 0);
        request_.append("documents", sizeof "documents");
        return;
    }
    OpenMsg(OP_QUERY, 0, "$cmd");
    AppendInt32(request_, 0);   // numberToSkip
    AppendInt32(request_, -1);  // numberToReturn: one reply document, no cursor
    insertSizeAt_ = request_.size();
    SaveBSON(*command, request_, false);
    request_.pop_back();  // the terminator comes after the array
    request_.push_back(0x04);
    request_.append("documents", sizeof "documents");
    insertDocumentsAt_ = request_.size();
    AppendInt32(request_, 0);
}

void TMongoWire::AppendInsertDocument(std::string_view document, std::size_t position) {
    if (!UsesOpMsg()) {
        request_.push_back(0x03);
        request_.append(std::to_string(position)).push_back('\0');
    }
    request_.append(document);
}

void TMongoWire::CloseInsertMsg() {
    if (UsesOpMsg()) {
        PatchInt32(request_, insertSizeAt_,
                   static_cast<std::int32_t>(request_.size() - insertSizeAt_));
        return;
    }
    request_.push_back(0);  // end of the array
    PatchInt32(request_, insertDocumentsAt_,
               static_cast<std::int32_t>(request_.size() - insertDocumentsAt_));
    request_.push_back(0);  // end of the command
    PatchInt32(request_, insertSizeAt_, static_cast<std::int32_t>(request_.size() - insertSizeAt_));
}

IBSONDocumentPtr TMongoWire::ReadCommandReply(std::int32_t requestID) {
    if (!UsesOpMsg()) return ReadLegacyReply(requestID);
    ReadMsg(requestID);
    IBSONDocumentPtr result = NewBSONDocument();
    LoadBSON(*result, OpMsgBody(reply_.Data()));
    return result;
}

bool TMongoWire::Ping() {
    std::lock_guard send(sendLock_);
    TNamespaceSwitch admin(*this, "admin");
    try {
        return IsNumericOne(Get("$cmd", BuildBSONDocument({"ping", 1}))->GetItem("ok"));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quarlen
