/*
 * Shares state among an item's slices and runs each slice as a grid converter over its own reader,
 * writer and bad-rows file. During the loop LetEventsIn publishes the slice's counts and obeys a
 * stop another slice requested, and CountedErrorRows lets the error allowance see every slice's
 * failures. Row errors reach the board as messages for the item's thread.
 */
#include "convert/slice_converter.h"

#include <utility>

#include "data/data_reader.h"
#include "data/data_writer.h"
#include "session/convert_item.h"

namespace quarlen {

// TSliceBoard

TSliceBoard::TSliceBoard(int count)
    : count_(count), counts_(std::make_unique<TCounts[]>(static_cast<std::size_t>(count))) {}

// Relaxed stores: the counts are snapshots that other threads sum, with no ordering to other data.
void TSliceBoard::Publish(int slice, std::int64_t converted, std::int64_t errors) {
    counts_[slice].Converted.store(converted, std::memory_order_relaxed);
    counts_[slice].Errors.store(errors, std::memory_order_relaxed);
}

std::int64_t TSliceBoard::ConvertedRows() const {
    std::int64_t rows = 0;
    for (int i = 0; i < count_; ++i) rows += counts_[i].Converted.load(std::memory_order_relaxed);
    return rows;
}

std::int64_t TSliceBoard::ErrorRows() const { return ErrorRowsBesides(-1); }

std::int64_t TSliceBoard::ErrorRowsBesides(int slice) const {
    std::int64_t rows = 0;
    for (int i = 0; i < count_; ++i)
        if (i != slice) rows += counts_[i].Errors.load(std::memory_order_relaxed);
    return rows;
}

void TSliceBoard::AddMessage(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(text);
}

std::vector<std::string> TSliceBoard::TakeMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(messages_, {});
}

void TSliceBoard::Finished() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Changed under the mutex that the waiter's predicate reads, so a notification cannot slip
        // past it.
        ++finished_;
    }
    finishedChanged_.notify_all();
}

bool TSliceBoard::WaitAllFinished(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return finishedChanged_.wait_for(lock, timeout, [this] { return finished_ >= count_; });
}

// TSliceConverter

TSliceConverter::TSliceConverter(TConvertItem& item, TSliceBoard& board, int index,
                                 std::unique_ptr<TDataReader> reader,
                                 std::unique_ptr<TDataWriter> writer, std::string badFileName)
    : board_(board),
      index_(index),
      ownReader_(std::move(reader)),
      ownWriter_(std::move(writer)),
      badFileName_(std::move(badFileName)) {
    SetConvertItem(&item);
    // Runs on the slice's thread; the board's mutex lets the item's thread take messages
    // meanwhile.
    Status().OnError = [this] { board_.AddMessage(Status().ErrorMessage); };
}

void TSliceConverter::Run() {
    try {
        Execute();
    } catch (...) {
        Failure = std::current_exception();
        board_.RequestStop();
    }
    // A slice that ended early (its destination lost, the allowance used
    // up) ends the others too: the item has failed.
    if (Stopped() || !Status().StopMessage.empty()) board_.RequestStop();
    // Final counts go out before Finished, so a waiter woken by it sums them complete.
    board_.Publish(index_, Status().ConvertedRows, Status().ErrorRows);
    board_.Finished();
}

void TSliceConverter::Init() {
    Bind(ownReader_.get(), ownWriter_.get(), &badFile_);
    ErrorsToAllow = ConvertItem()->GetErrorsToAllow();
    OpenReader();
}

void TSliceConverter::AfterReaderOpen() {
    badFile_.Init(ownReader_.get());
    // Comes after Init, which took the reader's own bad-file name; the slice's name replaces it.
    badFile_.SetFileName(badFileName_);
    ownWriter_->SetSourceFieldTypes(FieldTypesOf(*ownReader_));
}

void TSliceConverter::LetEventsIn() {
    board_.Publish(index_, Status().ConvertedRows, Status().ErrorRows);
    if (board_.StopRequested() && !Stopped()) Stop();
}

std::int64_t TSliceConverter::CountedErrorRows() const {
    // Example: the other slices published 2 and 4 failed rows and this one has 3 live, so the
    // allowance sees 9.
    return board_.ErrorRowsBesides(index_) + Status().ErrorRows;
}

}  // namespace quarlen
