// Batches of the MongoDB writer: the rows kept until the server answered
// for them, and the thread that sends one batch while the row loop reads
// and encodes the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mongo/mongo_wire.h"

namespace quarlen {

class TMongoConnection;

// The rows of one batch: the documents, encoded back to back, and the
// texts each row was made of, kept as they came (quoting them into lines of
// the bad-rows file is left to the rows that fail).
struct TMongoBatch {
    std::string Documents;
    std::vector<std::size_t> Ends;  // where each document ends
    std::string Values;
    std::vector<std::size_t> ValueEnds;  // where each text ends in Values
    std::vector<std::size_t> RowEnds;    // how many texts the rows up to each hold

    std::size_t Count() const { return Ends.size(); }
    // A text of the row being made.
    void AddValue(std::string_view text);
    // Forgets the texts of a row that was not added.
    void DropPendingValues();
    // Adds the row being made, whose document was appended to Documents.
    void AddRow();
    // Row i as its line of the bad-rows file (quoted values, no line end).
    std::string Line(std::size_t i) const;
    // The row being made as such a line.
    std::string PendingLine() const;
    void Clear();

private:
    std::string LineOfValues(std::size_t first, std::size_t past) const;
};

// What became of a sent batch.
struct TMongoBatchResult {
    TMongoInsertOutcome Outcome;
    // The connection failed: the rows from Outcome.Answered on may or may
    // not have been written.
    bool Lost = false;
    // Nothing was sent (no connection): every row failed with Failure.
    bool NotSent = false;
    std::string Failure;

    void Clear();
};

// Sends one batch at a time on a thread of its own.
class TMongoBatchSender {
public:
    TMongoBatchSender() = default;
    ~TMongoBatchSender();
    TMongoBatchSender(const TMongoBatchSender&) = delete;
    TMongoBatchSender& operator=(const TMongoBatchSender&) = delete;

    // Starts sending; the batch must stay untouched until Wait. A batch
    // still under way is waited for first.
    void Send(TMongoConnection& connection, const std::string& collection,
              const TMongoBatch& batch);
    // Waits until the batch sent last was answered (at once when none is
    // under way) and answers its result, which stays until the next Send.
    const TMongoBatchResult& Wait();
    // True between Send and the Wait that follows it.
    bool HasSent() const { return sent_; }

private:
    void Run();
    void SendNow();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool queued_ = false;  // a batch waits for the thread
    bool stop_ = false;
    bool sent_ = false;
    TMongoConnection* connection_ = nullptr;
    std::string collection_;
    const TMongoBatch* batch_ = nullptr;
    TMongoBatchResult result_;
};

}  // namespace quarlen
