// The slices of one item, read side by side: each slice has its own reader
// and writer (each on connections of its own) and runs the item's row loop
// in a thread of its own. The board is what they share: the stop, the rows
// done and failed of each (the error allowance counts them all), and the
// row errors the item's thread reports for them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "convert/grid_data_converter.h"
#include "data/bad_file_creator.h"

namespace quarlen {

class TSliceBoard {
public:
    explicit TSliceBoard(int count);

    int Count() const { return count_; }
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }

    // A slice's counts so far.
    void Publish(int slice, std::int64_t converted, std::int64_t errors);
    std::int64_t ConvertedRows() const;
    std::int64_t ErrorRows() const;
    // The failed rows of every slice but `slice`.
    std::int64_t ErrorRowsBesides(int slice) const;

    // A row error of a slice, for the item's thread to report.
    void AddMessage(const std::string& text);
    std::vector<std::string> TakeMessages();

    // A slice has ended, however it ended.
    void Finished();
    // True once every slice has ended; waits at most `timeout` for it.
    bool WaitAllFinished(std::chrono::milliseconds timeout);

private:
    struct TCounts {
        std::atomic<std::int64_t> Converted{0};
        std::atomic<std::int64_t> Errors{0};
    };

    const int count_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<TCounts[]> counts_;
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    int finished_ = 0;
    std::vector<std::string> messages_;
};

// One slice: the item's loop over a reader and a writer of its own. Its
// failed rows go to a bad-rows file of its own beside the item's, which the
// item takes over when every slice has ended.
class TSliceConverter : public TGridDataConverter {
public:
    TSliceConverter(TConvertItem& item, TSliceBoard& board, int index,
                    std::unique_ptr<TDataReader> reader, std::unique_ptr<TDataWriter> writer,
                    std::string badFileName);

    // Runs the loop; a failure is kept in Failure, and the other slices are stopped.
    void Run();
    std::exception_ptr Failure;
    const TBadFileCreator& BadRows() const { return badFile_; }

protected:
    void Init() override;
    void AfterReaderOpen() override;
    // The item reports the bad-rows file it takes the slice's rows into.
    void ReportBadFile() override {}
    // Publishes the slice's counts and stops when the board says so.
    void LetEventsIn() override;
    std::int64_t CountedErrorRows() const override;

private:
    TSliceBoard& board_;
    const int index_;
    std::unique_ptr<TDataReader> ownReader_;
    std::unique_ptr<TDataWriter> ownWriter_;
    TBadFileCreator badFile_;
    std::string badFileName_;
};

}  // namespace quarlen
