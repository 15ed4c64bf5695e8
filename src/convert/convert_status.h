// The counters and messages of the item being converted, with the
// notification slots an outputer attaches its handlers to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "convert/tick_count.h"

namespace quarlen {

class TConvertStatus {
public:
    using TNotification = std::function<void()>;

    // The reader's record count; -1 when it cannot be counted.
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

    TNotification OnStart;
    TNotification OnEnd;
    TNotification OnError;
    TNotification OnStopMessage;
    TNotification OnProgress;

    void Start() {
        ConvertedRows = 0;
        ErrorRows = 0;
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
    // A clean run that counted differently than the reader announced
    // corrects the total.
    void UpdateTotal() {
        if (ConvertedRows != TotalRows && ErrorRows == 0) TotalRows = ConvertedRows;
    }
    void ClearNotifications() { OnStart = OnEnd = OnError = OnStopMessage = OnProgress = nullptr; }

private:
    static void Fire(const TNotification& notification) {
        if (notification) notification();
    }
};

}  // namespace quarlen
