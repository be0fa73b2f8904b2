#include "engine/IterativeConverter.h"

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {

bool TIterativeConverter::Execute() {
    RowsThisRun = 0;
    stoppedEarly_ = false;
    try {
        Init();
        if (SkipItem()) {
            status_.Converted = 0;
            status_.Errors = 0;
        } else {
            StartConvert();
            RunLoop();
            EndConvert();
        }
    } catch (...) {
        Finalize();
        throw;
    }
    Finalize();
    return true;
}

void TIterativeConverter::StartConvert() {
    StopRequested = false;
    LoggedErrors = 0;
    CalcTotalRows();
    status_.Start();
}

void TIterativeConverter::RunLoop() {
    RowsThisRun = 0;
    Step = "HasNext";
    while (HasNext() && !ShouldStop()) {
        Step = "ConvertOneRecord";
        ++RowsThisRun;
        ConvertOneRecord();
        Step = "DoAfterConvertSome";
        UpdateConverted();
        status_.FireProgress();
        if (pump_) pump_();
        Step = "Next";
        Next();
        Step = "HasNext";
    }
    AfterLoop();
}

bool TIterativeConverter::ShouldStop() {
    if (StopRequested) {
        stoppedEarly_ = true;
        return true;
    }
    if (ErrorsToAllow > 0 && status_.Errors > ErrorsToAllow) {
        stoppedEarly_ = true;
        status_.LimitText = "Maxinum error count (" + std::to_string(ErrorsToAllow) + ") exceeded. ";
        TLog::GetLogger().Info(status_.LimitText);
        status_.FireLimit();
        return true;
    }
    return !IsTotalUnknown() && GetRecordIndex() > status_.TotalRows;
}

void TIterativeConverter::UpdateConverted() {
    std::int64_t converted = RowsThisRun - status_.Errors;
    status_.Converted = converted < 0 ? 0 : converted;
}

void TIterativeConverter::EndConvert() {
    // A clean run that delivered a different number of rows than announced
    // reports what it really converted.
    if (!StopRequested && status_.Errors == 0 && status_.Converted != status_.TotalRows) {
        status_.TotalRows = status_.Converted;
    }
    status_.Finish();
}

}  // namespace stilbrook
