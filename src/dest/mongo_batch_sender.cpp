#include "dest/mongo_batch_sender.h"

#include <exception>

#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"

namespace quarlen {

std::string_view TMongoBatch::Line(std::size_t i) const {
    std::size_t start = i == 0 ? 0 : LineEnds[i - 1];
    return std::string_view(Lines).substr(start, LineEnds[i] - start);
}

void TMongoBatch::AddRow(std::string_view line) {
    Ends.push_back(Documents.size());
    Lines.append(line);
    LineEnds.push_back(Lines.size());
}

void TMongoBatch::Clear() {
    Documents.clear();
    Ends.clear();
    Lines.clear();
    LineEnds.clear();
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

const TMongoBatchResult& TMongoBatchSender::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !queued_; });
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
void TMongoBatchSender::SendNow() {
    try {
        connection_->RequireWire().InsertMany(collection_, batch_->Documents, batch_->Ends,
                                              result_.Outcome);
    } catch (const EMongoNotConnected& e) {
        result_.NotSent = true;
        result_.Failure = e.what();
    } catch (const std::exception& e) {
        result_.Lost = true;
        result_.Failure = e.what();
    }
}

}  // namespace quarlen
