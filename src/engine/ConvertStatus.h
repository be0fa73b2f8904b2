#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace stilbrook {

/// The status of the item being converted: its counters, times and texts,
/// and the events the row loop fires on it. Each event has one listener.
class TConvertStatus {
public:
    using Event = std::function<void()>;

    Event OnStart;
    Event OnEnd;
    Event OnError;
    Event OnLimit;
    Event OnProgress;

    /// Rows the reader announced; -1 when unknown.
    std::int64_t TotalRows = 0;
    std::int64_t Converted = 0;
    std::int64_t Errors = 0;
    /// Millisecond ticks of a monotonic clock.
    double StartTime = 0;
    double EndTime = 0;
    std::string LimitText;
    std::string LastError;
    std::string SourceText;
    std::string DestText;

    /// Counters to 0, texts cleared, start time taken, then the start event.
    void Start();
    /// End time taken, then the end event.
    void Finish();
    void FireError() { Fire(OnError); }
    void FireLimit() { Fire(OnLimit); }
    void FireProgress() { Fire(OnProgress); }
    double ElapsedMs() const { return NowMs() - StartTime; }

    static double NowMs();

private:
    static void Fire(const Event& event) {
        if (event) event();
    }
};

}  // namespace stilbrook
