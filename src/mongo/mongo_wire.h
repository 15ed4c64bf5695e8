// A connection to one MongoDB server database that speaks the wire protocol.
//
// Requests are composed in one buffer per connection and answered into reply
// streams that wait in a queue under their request IDs, so that a reply that
// arrives while another is awaited is kept for its own reader.
//
// Open asks the server for its wire version with an isMaster command (sent as
// OP_QUERY, which every server version accepts). Servers of wire version 6
// and later (MongoDB 3.6 on; 5.1 and later accept nothing else) get every
// later command, query and cursor as OP_MSG: commands carry "$db", queries
// and cursors go through the find, getMore and killCursors commands. Older
// servers, and connections with the handshake turned off, get the legacy
// exchange: commands as OP_QUERY on "$cmd", OP_GET_MORE, OP_KILL_CURSORS.
// Both paths show the same behaviour and error texts.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mongo/bson_document.h"
#include "mongo/memory_stream.h"
#include "mongo/mongo_errors.h"
#include "mongo/tcp_socket.h"

namespace quarlen {

// Opcodes of the wire protocol.
enum TMongoOpCode : std::int32_t {
    OP_REPLY = 1,
    OP_QUERY = 2004,
    OP_GET_MORE = 2005,
    OP_KILL_CURSORS = 2007,
    OP_MSG = 2013,
};

// Response flags of OP_REPLY.
constexpr std::int32_t kReplyCursorNotFound = 1;
constexpr std::int32_t kReplyQueryFailure = 2;

// The largest reply accepted: what servers announce as maxMessageSizeBytes.
constexpr std::int32_t kMaxReplyBytes = 48000000;
// How long a connect may take unless told otherwise (connectTimeoutMS).
constexpr int kDefaultConnectTimeoutMs = 30000;
// The first wire version whose servers take OP_MSG.
constexpr std::int32_t kOpMsgWireVersion = 6;
// The most bytes one insert message carries when it holds more than one
// document, however much the server would take: the request buffer then
// grows as large on every server (one that takes 100 000 documents per
// message would otherwise get a whole batch in one copy).
constexpr std::size_t kMaxInsertPartBytes = 2 * 1024 * 1024;

// What the server takes at most, as its handshake announces it; a server
// that does not say gets the limits of the oldest servers that batch writes.
struct TMongoServerLimits {
    std::int32_t MaxBsonObjectSize = 16 * 1024 * 1024;
    std::int32_t MaxMessageSizeBytes = kMaxReplyBytes;
    std::int32_t MaxWriteBatchSize = 1000;
};

// One document of a batch insert that the server refused, or whose fate a
// reply that cannot be trusted leaves unknown: its position in the batch and
// the message.
struct TMongoWriteError {
    std::size_t Index = 0;
    std::string Message;
    // The document may or may not have been written.
    bool Unknown = false;
};

// What became of the documents of a batch insert.
struct TMongoInsertOutcome {
    // Documents, from the first, whose fate the server told (written or refused).
    std::size_t Answered = 0;
    std::vector<TMongoWriteError> Errors;  // in the order of their documents
    void Clear() {
        Answered = 0;
        Errors.clear();
    }
};

struct TMongoWireOptions {
    // Ask the server for its wire version when opening. Without the
    // handshake the connection always speaks the legacy opcodes and its
    // first command carries request ID 1.
    bool Handshake = true;
    // "database.user": the handshake asks which SASL mechanisms the server
    // offers for that user (empty: not asked).
    std::string SaslSupportedMechsFor;
    TTlsOptions Tls;
    // How long Open may take to connect, TLS handshake included; 0: no limit.
    int ConnectTimeoutMs = kDefaultConnectTimeoutMs;
    // How long one wait for the server (a reply, or room to send) may take;
    // 0: no limit. Running out closes the connection with EMongoTimeout.
    int SocketTimeoutMs = 0;
};

class TMongoWire;

// Points a wire at another database until the object goes (the caller holds
// the wire's send lock when other threads share the wire).
class TNamespaceSwitch {
public:
    TNamespaceSwitch(TMongoWire& wire, const std::string& database);
    ~TNamespaceSwitch();
    TNamespaceSwitch(const TNamespaceSwitch&) = delete;
    TNamespaceSwitch& operator=(const TNamespaceSwitch&) = delete;

private:
    TMongoWire& wire_;
    std::string saved_;
};

class TMongoWire {
public:
    explicit TMongoWire(std::string databaseName, TMongoWireOptions options = {});
    virtual ~TMongoWire();
    TMongoWire(const TMongoWire&) = delete;
    TMongoWire& operator=(const TMongoWire&) = delete;

    // (Re)connects the socket to host:port and, unless turned off, asks the
    // server for its wire version. A host that cannot be resolved or reached
    // raises EMongoConnectFailed with the system's message. Every wait of
    // the connection ends at its time limit (EMongoTimeout) or at a stop
    // request (EMongoStopped), and closes the connection then.
    void Open(const std::string& host, int port);
    bool Connected() const { return socket_.Connected(); }

    // The first document answered to a query on Namespace.collection
    // (collection "$cmd": a command).
    IBSONDocumentPtr Get(const std::string& collection, const IBSONDocumentPtr& query,
                         const IBSONDocumentPtr& fields = nullptr);
    // Runs a command; a reply whose "ok" is not 1 raises EMongoCommandError.
    IBSONDocumentPtr RunCommand(const IBSONDocumentPtr& command);
    // Runs a command on "admin" whatever the connection's database (commands
    // that take full namespaces, such as renameCollection).
    IBSONDocumentPtr RunAdminCommand(const IBSONDocumentPtr& command);
    // Inserts one document; a write error or write concern error in the
    // reply raises EMongoCommandError with the server's message.
    void Insert(const std::string& collection, const IBSONDocumentPtr& document);
    // Inserts BSON documents, unordered: `documents` holds them back to back
    // and `ends[i]` is where document i ends. They go out in as few insert
    // commands as the server's limits allow (a document sequence of OP_MSG,
    // or an insert command over OP_QUERY on legacy servers). Every refused
    // document, also one the server could never take for its size, is a
    // write error of the outcome; a command that fails as a whole makes
    // each of its documents one. A reply that does not add up (a write
    // error without a usable index, an inserted count "n" other than the
    // documents sent minus those refused) makes every document of its
    // message an error of unknown fate. A transport failure is raised, and
    // the outcome then tells how many documents were answered before it.
    void InsertMany(const std::string& collection, std::string_view documents,
                    const std::vector<std::size_t>& ends, TMongoInsertOutcome& outcome);
    // True when the server answers a ping on "admin"; never raises.
    bool Ping();

    const std::string& Namespace() const { return namespace_; }
    void SetNamespace(std::string databaseName) { namespace_ = std::move(databaseName); }
    // Sent with inserts when set.
    const IBSONDocumentPtr& WriteConcern() const { return writeConcern_; }
    void SetWriteConcern(IBSONDocumentPtr writeConcern) { writeConcern_ = std::move(writeConcern); }

    // The server's maxWireVersion from the handshake; 0 without one.
    std::int32_t MaxWireVersion() const { return maxWireVersion_; }
    bool UsesOpMsg() const { return maxWireVersion_ >= kOpMsgWireVersion; }
    // The server's limits from the handshake.
    const TMongoServerLimits& Limits() const { return limits_; }
    // The handshake's saslSupportedMechs for the user of the options; empty
    // when not asked or not answered.
    const std::vector<std::string>& SaslSupportedMechs() const { return saslSupportedMechs_; }
    // The handshake's replica set name ("" outside a set) and whether the
    // server takes writes (its "ismaster").
    const std::string& SetName() const { return setName_; }
    bool IsWritablePrimary() const { return writablePrimary_; }

    // -- The request machinery, shared with the cursor. ------------------------

    // Starts a request in the request buffer: the header and, for OP_QUERY
    // and OP_GET_MORE, the flags and the full collection name.
    void OpenMsg(std::int32_t opCode, std::int32_t flags, std::string_view collection);
    // Starts an OP_MSG request and writes its body: the command with "$db".
    void OpenCommandMsg(IBSONDocument& command);
    // The request being composed, for the fields after those OpenMsg wrote.
    std::string& Request() { return request_; }
    // Sends the request; with a reply stream, queues it for the reply.
    // Answers the request ID.
    std::int32_t CloseMsg(TMemoryStream* replyStream);
    // Sends the request and lets its reply be dropped when it arrives.
    std::int32_t CloseMsgIgnoringReply();
    // Reads replies until the one to requestID is in its stream, which then
    // stands at the first document (offset 36 of OP_REPLY).
    void ReadMsg(std::int32_t requestID);
    // Forgets the queued requests that would answer into the stream (for a
    // cursor that goes away before its reply came).
    void ForgetReplyStream(const TMemoryStream* stream);

    // Held while composing and sending (and by Get until its reply is read).
    std::recursive_mutex& SendLock() { return sendLock_; }
    // Held while reading replies.
    std::recursive_mutex& ReceiveLock() { return receiveLock_; }

    // The ID the next request will carry; settable so that its wrap-around can be tested.
    std::int32_t NextRequestID() const { return nextRequestID_; }
    void SetNextRequestID(std::int32_t id) { nextRequestID_ = id; }

private:
    struct TReplySlot {
        std::int32_t requestID = 0;       // 0: free
        TMemoryStream* stream = nullptr;  // null once the reply arrived
        bool ignored = false;             // no one waits for this reply
    };

    void Handshake();
    // Starts any request: the header with the opCode; fails when not connected.
    void OpenHeader(std::int32_t opCode);
    IBSONDocumentPtr LegacyGet(const std::string& collection, const IBSONDocumentPtr& query,
                               const IBSONDocumentPtr& fields);
    IBSONDocumentPtr CommandGet(const IBSONDocumentPtr& command);
    IBSONDocumentPtr FindGet(const std::string& collection, const IBSONDocumentPtr& query,
                             const IBSONDocumentPtr& fields);
    void CheckWriteErrors(const IBSONDocument& reply);
    // Adds the write errors of an insert reply for documents [first, past);
    // answers why the reply cannot be trusted, or "" when it can.
    std::string ReadWriteErrors(const IBSONDocument& reply, std::size_t first, std::size_t past,
                                TMongoInsertOutcome& outcome) const;
    // Compose one insert message in the request buffer.
    void OpenInsertMsg(const std::string& collection);
    void AppendInsertDocument(std::string_view document, std::size_t position);
    void CloseInsertMsg();
    // The most documents from `first` that one insert message may carry.
    std::size_t InsertPartEnd(const std::vector<std::size_t>& ends, std::size_t first) const;
    // Bytes of an insert message beside its documents, at most.
    std::size_t InsertOverhead() const;
    // The largest insert message the server takes.
    std::size_t InsertMessageLimit() const;
    // The largest document an insert message can carry.
    std::size_t MaxInsertDocumentBytes() const;
    // Sends documents [first, past) and adds what the server said to the outcome.
    void InsertPart(const std::string& collection, std::string_view documents,
                    const std::vector<std::size_t>& ends, std::size_t first, std::size_t past,
                    TMongoInsertOutcome& outcome);
    // The document of an OP_REPLY to a query; QueryFailure raises its "$err".
    IBSONDocumentPtr ReadLegacyReply(std::int32_t requestID);
    // The reply document of the request just sent, either opcode.
    IBSONDocumentPtr ReadCommandReply(std::int32_t requestID);
    void ReadLimits(const IBSONDocument& hello);
    std::int32_t Enqueue(TMemoryStream* stream, bool ignored);
    std::int32_t Send(TMemoryStream* replyStream, bool ignored);
    // Reads one reply into the stream of its request; true when it was the awaited one.
    bool ReadOneReply(std::int32_t awaitedID);
    void ReceiveBody(TMemoryStream& stream, const char* header, std::int32_t length);
    // Runs a transfer on the socket; its failure forgets the queued replies,
    // and a wait that timed out or was stopped becomes the connection's error.
    template <class Call>
    auto Transfer(Call call) -> decltype(call());
    // The stream can no longer be trusted: the socket is closed and every
    // queued reply is forgotten.
    void Abandon();
    void ClearQueue();

    TTcpSocket socket_;
    std::string peer_;  // "host:port" of the last Open, for messages
    std::string request_;
    TMemoryStream reply_;  // the reply stream of Get
    TMemoryStream ignoredReply_;
    std::string namespace_;
    TMongoWireOptions options_;
    std::recursive_mutex sendLock_;
    std::recursive_mutex receiveLock_;
    std::mutex queueLock_;  // guards queue_, taken briefly by senders and readers
    std::vector<TReplySlot> queue_;
    std::int32_t nextRequestID_ = 1;
    std::int32_t maxWireVersion_ = 0;
    TMongoServerLimits limits_;
    std::size_t insertSizeAt_ = 0;       // where the open insert's size field is
    std::size_t insertDocumentsAt_ = 0;  // where its documents array starts (OP_QUERY)
    std::vector<std::string> saslSupportedMechs_;
    std::string setName_;
    bool writablePrimary_ = false;
    IBSONDocumentPtr writeConcern_;
    IBSONDocumentPtr insertCommand_;  // reused by every Insert
};

}  // namespace quarlen
