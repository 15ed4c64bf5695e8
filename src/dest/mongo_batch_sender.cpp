#include "dest/mongo_batch_sender.h"

#include <exception>

#include "data/bad_file_creator.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"
#include "platform/stop_request.h"

namespace quarlen {

void TMongoBatch::AddValue(std::string_view text) {
    Values.append(text);
    ValueEnds.push_back(Values.size());
}

void TMongoBatch::DropPendingValues() {
    std::size_t committed = RowEnds.empty() ? 0 : RowEnds.back();
    ValueEnds.resize(committed);
    Values.resize(committed == 0 ? 0 : ValueEnds.back());
}

void TMongoBatch::AddRow() {
    Ends.push_back(Documents.size());
    RowEnds.push_back(ValueEnds.size());
}

std::string TMongoBatch::Line(std::size_t i) const {
    return LineOfValues(i == 0 ? 0 : RowEnds[i - 1], RowEnds[i]);
}

std::string TMongoBatch::PendingLine() const {
    return LineOfValues(RowEnds.empty() ? 0 : RowEnds.back(), ValueEnds.size());
}

std::string TMongoBatch::LineOfValues(std::size_t first, std::size_t past) const {
    std::string line;
    for (std::size_t v = first; v < past; ++v) {
        std::size_t start = v == 0 ? 0 : ValueEnds[v - 1];
        if (v > first) line.push_back(',');
        TDelimitedTextWriter::AppendQuoted(line, Values.substr(start, ValueEnds[v] - start), '"');
    }
    return line;
}

void TMongoBatch::Clear() {
    Documents.clear();
    Ends.clear();
    Values.clear();
    ValueEnds.clear();
    RowEnds.clear();
}

void TMongoBatchResult::Clear() {
    Outcome.Clear();
    Lost = false;
    NotSent = false;
    Failure.clear();
}

TMongoBatchSender::~TMongoBatchSender() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TMongoBatchSender::Send(TMongoConnection& connection, const std::string& collection,
                             const TMongoBatch& batch) {
    Wait();
    {
        std::lock_guard lock(mutex_);
        connection_ = &connection;
        collection_ = collection;
        batch_ = &batch;
        result_.Clear();
        queued_ = true;
        sent_ = true;
    }
    if (!thread_.joinable()) thread_ = std::thread(&TMongoBatchSender::Run, this);
    changed_.notify_all();
}

// Every wait of the sender's thread ends at the socket timeout or at a stop
// request, so this one ends too; it looks again every slice rather than
// trusting one notification.
const TMongoBatchResult& TMongoBatchSender::Wait() {
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, kStopPollSlice, [&] { return !queued_; })) {
    }
    sent_ = false;
    return result_;
}

void TMongoBatchSender::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return queued_ || stop_; });
        if (!queued_) return;
        lock.unlock();
        SendNow();
        lock.lock();
        queued_ = false;
        changed_.notify_all();
    }
}

// Runs on the sender's thread; the writer does not touch the batch, the
// result or the connection's wire until Wait.
// A closed wire is not dialled again: the rows of a run whose connection
// was lost fail, and the run ends (see TMongoWriter::Write).
void TMongoBatchSender::SendNow() {
    try {
        TMongoWire* wire = connection_->Wire();
        if (!wire || !wire->Connected()) throw EMongoNotConnected("MongoWire: not connected");
        wire->InsertMany(collection_, batch_->Documents, batch_->Ends, result_.Outcome);
    } catch (const EMongoNotConnected& e) {
        result_.NotSent = true;
        result_.Failure = e.what();
    } catch (const std::exception& e) {
        result_.Lost = true;
        result_.Failure = e.what();
    }
}

}  // namespace quarlen
