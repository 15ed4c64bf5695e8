// The counters and messages of the item being converted, with the
// notification slots an outputer attaches its handlers to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "convert/row_reckoning.h"
#include "convert/tick_count.h"

namespace quarlen {

class TConvertStatus {
public:
    using TNotification = std::function<void()>;

    // The reader's record count, for progress and time left; -1 when it
    // cannot be counted or turned out too low.
    std::int64_t TotalRows = 0;
    // Rows done so far minus the rows that failed.
    std::int64_t ConvertedRows = 0;
    std::int64_t ErrorRows = 0;
    double StartTick = 0;
    double EndTick = 0;
    // Why the loop stopped early.
    std::string StopMessage;
    // The last error.
    std::string ErrorMessage;
    std::string SourceDesc;
    std::string DestDesc;
    // The account of the item's rows, taken when its loop ended.
    TRowReckoning Reckoning;

    TNotification OnStart;
    TNotification OnEnd;
    TNotification OnError;
    TNotification OnStopMessage;
    TNotification OnProgress;

    void Start() {
        ConvertedRows = 0;
        ErrorRows = 0;
        Reckoning.Clear();
        StopMessage.clear();
        ErrorMessage.clear();
        StartTick = TickCountMs();
        Fire(OnStart);
    }
    void Finish() {
        EndTick = TickCountMs();
        Fire(OnEnd);
    }
    double ElapsedMs() const { return TickCountMs() - StartTick; }
    void FireError() { Fire(OnError); }
    void FireStopMessage() { Fire(OnStopMessage); }
    void FireProgress() { Fire(OnProgress); }
    // The count was taken apart from the read: once more rows came than it
    // said, the total is open (progress shows "> n").
    void CorrectTotal(std::int64_t rowsRead) {
        if (TotalRows >= 0 && rowsRead > TotalRows) TotalRows = -1;
    }
    // A loop that read to the end knows the total.
    void UpdateTotal(std::int64_t rowsRead) { TotalRows = rowsRead; }
    void ClearNotifications() { OnStart = OnEnd = OnError = OnStopMessage = OnProgress = nullptr; }

private:
    static void Fire(const TNotification& notification) {
        if (notification) notification();
    }
};

}  // namespace quarlen
