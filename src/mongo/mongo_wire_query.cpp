/*
 * Runs a query as a server cursor read one batch at a time. Query composes either a find command
 * (when the connection uses OP_MSG) or an OP_QUERY message into the connection's request buffer,
 * sends it, and hands the reply stream reply_ to CloseMsg. ReadBatch then parses the reply into
 * cursorID_, count_ and index_, with offsets in batch_ when the reply is OP_MSG. Next hands out
 * documents from that batch and calls GetMore when the batch runs out and a cursor is still open.
 * KillCursor and the destructor tell the server to drop the cursor, and every send holds the send
 * lock and then the receive lock.
 */
#include "mongo/mongo_wire_query.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace quarlen {

namespace {

// Initial capacity of the reply stream's buffer, reserved once in the constructor.
constexpr std::size_t kBufferReserve = 65536;

// OP_QUERY flags and the find command options that take their place.
struct TFindFlag {
    std::int32_t flag;
    const char* option;
};
// Each OP_QUERY flag bit maps to the find option that is set to true. For example, flags 34 (2 |
// 32) give tailable and awaitData. Bits not listed here are not carried into the find command.
constexpr TFindFlag kFindFlags[] = {
    {2, "tailable"},
    {16, "noCursorTimeout"},
    {32, "awaitData"},
    {128, "allowPartialResults"},
};

}  // namespace

TMongoWireQuery::TMongoWireQuery(TMongoWire& wire) : wire_(wire) {
    reply_.AppendBuffer()->reserve(kBufferReserve);
}

TMongoWireQuery::~TMongoWireQuery() {
    try {
        // KillCursor clears cursorID_ before it sends, so a failed send is not repeated.
        KillCursor();
    } catch (const std::exception&) {
        // The connection is gone; the server drops the cursor with it.
    }
    // reply_ was handed to the wire by CloseMsg, so it is withdrawn only after the kill, which may
    // still use the wire.
    wire_.ForgetReplyStream(&reply_);
}

// Composing and sending use the connection's one request buffer, so they
// hold the send lock as well as the receive lock (always in that order).
void TMongoWireQuery::Query(const std::string& collection, const IBSONDocumentPtr& query,
                            std::int32_t flags, const IBSONDocumentPtr& fields) {
    // Called before the locks below are taken, because KillCursor takes the same two locks itself.
    // It must also run before ReadBatch overwrites cursorID_, or the old server cursor would be
    // left open.
    KillCursor();
    std::int32_t requestID;
    {
        std::lock_guard send(wire_.SendLock());
        std::lock_guard receive(wire_.ReceiveLock());
        if (wire_.UsesOpMsg()) {
            ComposeFind(collection, query, flags, fields);
        } else {
            // The legacy body is skip, return count, the query (an empty document when none is
            // given) and an optional projection.
            wire_.OpenMsg(OP_QUERY, flags, collection);
            AppendInt32(wire_.Request(), numberToSkip_);
            AppendInt32(wire_.Request(), numberToReturn_);
            SaveBSON(query ? *query : *NewBSONDocument(), wire_.Request(), false);
            if (fields) SaveBSON(*fields, wire_.Request(), false);
        }
        // The returned request ID is what ReadMsg matches the reply against.
        requestID = wire_.CloseMsg(&reply_);
    }
    // Kept for GetMore and KillCursor, which name the collection again.
    collection_ = collection;
    // The reply is read after both locks are released.
    ReadBatch(requestID);
}

void TMongoWireQuery::ComposeFind(const std::string& collection, const IBSONDocumentPtr& query,
                                  std::int32_t flags, const IBSONDocumentPtr& fields) {
    IBSONDocumentPtr find =
        BuildBSONDocument({"find", collection, "filter", query ? query : NewBSONDocument()});
    if (fields) find->SetItem("projection", fields);
    if (numberToSkip_ > 0) find->SetItem("skip", numberToSkip_);
    // Legacy numberToReturn: 1 or negative means one batch of that many
    // documents and no cursor; above 1 it is the batch size.
    if (numberToReturn_ == 1 || numberToReturn_ < 0) {
        find->SetItem("limit", static_cast<long long>(std::llabs(numberToReturn_)));
        find->SetItem("singleBatch", true);
    } else if (numberToReturn_ > 1) {
        find->SetItem("batchSize", numberToReturn_);
    }
    for (const TFindFlag& f : kFindFlags) {
        if (flags & f.flag) find->SetItem(f.option, true);
    }
    wire_.OpenCommandMsg(*find);
}

bool TMongoWireQuery::Next(const IBSONDocumentPtr& document) {
    if (!document) throw EMongoException("MongoWireQuery.Next: Doc required");
    // When the batch is used up, a cursor ID of 0 means the server holds nothing more. A fetched
    // batch may also come back empty.
    if (index_ >= count_) {
        if (cursorID_ == 0) return false;
        GetMore();
        if (count_ == 0) return false;
    }
    // OP_MSG documents are found through their offsets in the body. For OP_REPLY there is no seek,
    // and each Load continues from where the previous one stopped.
    if (!batch_.documents.empty())
        reply_.Seek(static_cast<std::int64_t>(kMsgBodyOffset + batch_.documents[index_]),
                    TSeekOrigin::Begin);
    // Counting every document handed out lets a later Query with the same settings skip the ones
    // already read.
    ++numberToSkip_;
    ++index_;
    document->Clear();
    document->Load(reply_);
    return true;
}

void TMongoWireQuery::GetMore() {
    std::int32_t requestID;
    {
        std::lock_guard send(wire_.SendLock());
        std::lock_guard receive(wire_.ReceiveLock());
        if (wire_.UsesOpMsg()) {
            IBSONDocumentPtr getMore = BuildBSONDocument(
                {"getMore", static_cast<long long>(cursorID_), "collection", collection_});
            // A batchSize is sent only when it is positive. The legacy path passes numberToReturn_
            // unchanged, negative values included.
            if (numberToReturn_ > 0) getMore->SetItem("batchSize", numberToReturn_);
            wire_.OpenCommandMsg(*getMore);
        } else {
            wire_.OpenMsg(OP_GET_MORE, 0, collection_);
            AppendInt32(wire_.Request(), numberToReturn_);
            AppendInt64(wire_.Request(), cursorID_);
        }
        requestID = wire_.CloseMsg(&reply_);
    }
    ReadBatch(requestID);
}

void TMongoWireQuery::KillCursor() {
    if (cursorID_ == 0) return;
    // Forgotten first: a cursor that cannot be killed (the connection is
    // gone) is not tried again.
    std::int64_t cursorID = std::exchange(cursorID_, 0);
    std::lock_guard send(wire_.SendLock());
    std::lock_guard receive(wire_.ReceiveLock());
    if (wire_.UsesOpMsg()) {
        IBSONDocumentPtr kill = BuildBSONDocument(
            {"killCursors", collection_, "cursors",
             TVariantArray(VT_VARIANT, {TVariant(static_cast<long long>(cursorID))})});
        wire_.OpenCommandMsg(*kill);
        // The killCursors reply is not read. OP_KILL_CURSORS gets no reply at all, which is why
        // CloseMsg receives no stream.
        wire_.CloseMsgIgnoringReply();
    } else {
        wire_.OpenMsg(OP_KILL_CURSORS, 0, {});
        // The number of cursor IDs that follow: one.
        AppendInt32(wire_.Request(), 1);
        AppendInt64(wire_.Request(), cursorID);
        wire_.CloseMsg(nullptr);
    }
}

void TMongoWireQuery::ReadBatch(std::int32_t requestID) {
    // The batch is reset before reading, so a read that throws leaves an empty batch, and Next
    // then sees index_ >= count_.
    index_ = 0;
    count_ = 0;
    batch_.documents.clear();
    wire_.ReadMsg(requestID);
    // The opcode at header offset 12 decides which layout to parse.
    if (ReadInt32(reply_.Data(), 12) == OP_MSG)
        ReadCommandBatch();
    else
        ReadLegacyBatch();
}

void TMongoWireQuery::ReadLegacyBatch() {
    std::string_view reply = reply_.Data();
    // This guarantees that every fixed OP_REPLY field lies inside the bytes read.
    if (reply.size() < kReplyDocumentsOffset) ThrowInvalidResponse();
    cursorID_ = ReadInt64(reply, kReplyCursorIdOffset);
    std::int32_t returned = ReadInt32(reply, kReplyNumberReturnedOffset);
    if (returned < 0) ThrowInvalidResponse();
    std::int32_t flags = ReadInt32(reply, kReplyFlagsOffset);
    if (flags & kReplyCursorNotFound) throw EMongoQueryError("MongoWire.Query: cursor not found");
    if (flags & kReplyQueryFailure) {
        IBSONDocumentPtr failure = NewBSONDocument();
        // The failure document is the reply's only document. Without one, the error text is empty.
        if (returned > 0) failure->Load(reply_);
        throw EMongoQueryError("MongoWire.Query: " + TextOf(*failure, "$err"));
    }
    count_ = returned;
}

void TMongoWireQuery::ReadCommandBatch() {
    std::string_view body = OpMsgBody(reply_.Data());
    ReadCursorBatch(body, batch_);
    if (!batch_.ok) {
        // The offsets are dropped before throwing, so no later Next seeks with them. count_ is
        // still 0 from ReadBatch.
        batch_.documents.clear();
        ThrowQueryRefused(body, "MongoWire.Query: ");
    }
    cursorID_ = batch_.cursorId;
    count_ = static_cast<std::int32_t>(batch_.documents.size());
}

}  // namespace quarlen
