#pragma once

#include <string>
#include <vector>

#include "app/CmdLineProcessor.h"
#include "app/TerminalProgress.h"
#include "engine/ItemReport.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TLogAppender;

/// Loads a session file and runs it with a log outputer.
class TConvertSessionCmdHandler {
public:
    /// The report goes to `logAppender` when given (the run's own log), so
    /// that it shares the log's destination and its handling of failures.
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory,
                                       TLogAppender* logAppender = nullptr)
        : factory_(factory), logAppender_(logAppender) {}

    /// Runs the session, reporting to the log appender when given, else to
    /// `logFile` (standard output when empty).
    TRunStatus Execute(const std::string& sessionFile, const std::string& logFile);

    /// Count each emptied collection after its item (verify=count).
    bool CountTargets = false;
    /// "verify=content": each collection is compared with its source.
    bool VerifyContent = false;
    /// "full=1": incremental items read every row this time.
    bool ReadEverything = false;
    /// "partition=K/N" with "job=": this process loads range K of N.
    int PartitionIndex = 0;
    int PartitionCount = 0;
    std::string Job;
    /// "preview=N": the first N rows of each item are shown, nothing written.
    std::int64_t Preview = 0;
    /// Where the run shows its progress; none when null (not owned).
    TTerminalProgress* Progress = nullptr;
    /// How each item of the last run went, and what stopped it.
    std::vector<TItemReport> ItemReports;
    std::string StopReason;

private:
    TConvertSessionObjectFactory& factory_;
    TLogAppender* logAppender_;
};

}  // namespace stilbrook
