#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ConvertStatus.h"

namespace stilbrook {

/// The row loop of one item with its error allowance and stop rules; a
/// subclass supplies the rows and what to do with each.
class TIterativeConverter {
public:
    virtual ~TIterativeConverter() = default;

    bool StopRequested = false;
    /// Failed rows tolerated; 0 or less means no limit.
    std::int64_t ErrorsToAllow = 0;
    /// How many row errors reached the error log.
    std::int64_t LoggedErrors = 0;
    bool DebugOnRecordLevel = false;
    /// Rows the loop took from the reader.
    std::int64_t RowsThisRun = 0;
    /// The loop step in progress: "HasNext", "ConvertOneRecord",
    /// "DoAfterConvertSome" or "Next".
    std::string Step;

    TConvertStatus& Status() { return status_; }
    /// Whether the last item's loop ended before its source did: a stop
    /// request or the error allowance.
    bool StoppedEarly() const { return stoppedEarly_; }

    /// Converts one item; `Finalize` runs whatever happens.
    bool Execute();

    /// Called after every row so that the user interface stays responsive
    /// and a stop request is seen before the next row.
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void AfterLoop() {}
    virtual void EndConvert();
    virtual void Finalize() {}
    virtual bool SkipItem() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsTotalUnknown() { return status_.TotalRows == -1; }
    virtual void CalcTotalRows() = 0;
    virtual std::int64_t GetRecordIndex() = 0;

    /// Converted := rows taken - errors, never negative. A progress figure:
    /// the item's final count is what the target acknowledged.
    void UpdateConverted();

private:
    void RunLoop();
    bool ShouldStop();

    TConvertStatus status_;
    std::function<void()> pump_;
    bool stoppedEarly_ = false;
};

}  // namespace stilbrook
