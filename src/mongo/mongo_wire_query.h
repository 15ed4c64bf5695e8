// A cursor that walks the result of a query in batches: OP_QUERY with
// OP_GET_MORE and OP_KILL_CURSORS on legacy servers, the find, getMore and
// killCursors commands on servers that take OP_MSG.
#pragma once

#include <cstdint>
#include <string>

#include "mongo/mongo_wire.h"
#include "mongo/mongo_wire_reply.h"

namespace quarlen {

class TMongoWireQuery {
public:
    // The wire must outlive the cursor.
    explicit TMongoWireQuery(TMongoWire& wire);
    // Kills an open server cursor; waits for nothing.
    ~TMongoWireQuery();
    TMongoWireQuery(const TMongoWireQuery&) = delete;
    TMongoWireQuery& operator=(const TMongoWireQuery&) = delete;

    // The batch size asked for (0: the server's choice; 1 or negative: a
    // single batch of that many documents).
    std::int32_t NumberToReturn() const { return numberToReturn_; }
    void SetNumberToReturn(std::int32_t count) { numberToReturn_ = count; }
    // Documents skipped by the next Query; every Next counts one more.
    std::int32_t NumberToSkip() const { return numberToSkip_; }
    void SetNumberToSkip(std::int32_t count) { numberToSkip_ = count; }
    // The server cursor, 0 when none is open.
    std::int64_t CursorID() const { return cursorID_; }

    // Starts a query on Namespace.collection with OP_QUERY flags; the first
    // batch is read at once.
    void Query(const std::string& collection, const IBSONDocumentPtr& query = nullptr,
               std::int32_t flags = 0, const IBSONDocumentPtr& fields = nullptr);
    // Loads the next document into `document` (fetching the next batch when
    // needed); false at the end of the result.
    bool Next(const IBSONDocumentPtr& document);
    void KillCursor();

private:
    void ComposeFind(const std::string& collection, const IBSONDocumentPtr& query,
                     std::int32_t flags, const IBSONDocumentPtr& fields);
    void GetMore();
    void ReadBatch(std::int32_t requestID);
    void ReadLegacyBatch();
    void ReadCommandBatch();

    TMongoWire& wire_;
    TMemoryStream reply_;
    std::int32_t numberToReturn_ = 0;
    std::int32_t numberToSkip_ = 0;
    std::int32_t index_ = 0;  // next document of the batch
    std::int32_t count_ = 0;  // documents in the batch
    std::string collection_;
    std::int64_t cursorID_ = 0;
    // Where the batch documents of an OP_MSG reply start; empty for OP_REPLY,
    // whose documents follow each other.
    TCursorBatch batch_;
};

}  // namespace quarlen
