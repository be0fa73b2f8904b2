#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CmdLineProcessor.h"
#include "app/RunReport.h"

namespace stilbrook {

class TConvertSessionCmdHandler;
class TWorkerServers;

/// How one server is logged on to: from a section of a session file, or from
/// command-line values. Both answer whether the server is connected; failures
/// raise with the logon's message.
struct TServerLogon {
    std::function<bool(const std::string& fileName, const std::string& section)> FromIni;
    std::function<bool(const TParamList& params)> FromParams;

    bool IsPresent() const { return FromIni && FromParams; }
};

/// The command-line run of this product: log on to SQL Server and MongoDB
/// from the parameters or from the session file, then run the session.
class TPellucorCmdLineProcessor : public TCmdLineProcessor {
public:
    TPellucorCmdLineProcessor(TConvertSessionObjectFactory* sessionFactory, TServerLogon source,
                              TServerLogon target);
    ~TPellucorCmdLineProcessor() override;

    const std::string& SessionFile() const { return sessionFile_; }

protected:
    TRunStatus Process() override;
    /// Writes the run's JSON report when one is asked for ("report=FILE",
    /// or "ReportFile" in section [Convert] of config.ini).
    TRunStatus Finish(TRunStatus status) override;

private:
    bool Logon();
    /// Logs `source` and `target` on from the parameters, else from the
    /// session file; raises for a password file that is refused.
    bool LogonBoth(const TServerLogon& source, const TServerLogon& target);
    /// One more worker's servers, logged on as the run's; raises when they
    /// cannot be.
    TConvertSessionObjectFactory& NewWorker();
    /// "workers=N" (or "partitions=N", as `name` says) on the command line;
    /// 0 without it. Raises for a value that is no such number.
    int WorkersWanted(const std::string& name);
    /// Logs on from `params`, or from the session file when it is null.
    bool LogonOne(const TServerLogon& logon, const TParamList* params, const std::string& section,
                  const std::string& missingMessage);
    /// Names every parameter this program does not know on stderr and in the
    /// log; one without "=" only by its position.
    void WarnUnknownParams();
    /// Each value of config.ini that was not taken as written, and what was
    /// used instead, on stderr and in the log.
    void WarnConfigSettings();
    /// One line on stderr ("stilbrook: " + text) and in the log.
    void Warn(const std::string& warning);
    /// Whether any parameter names a database or a server.
    bool UsesParams() const;
    bool SessionHasSection(const std::string& section) const;
    TRunStatus RunSession();
    /// The known words of "verify=" (comma-separated: "count", "content");
    /// warns of any other.
    std::vector<std::string> VerifyWords();
    /// "full=1" on the command line.
    bool ReadEverythingWanted();
    /// "preview=N" on the command line; 0 without it. Raises for a value
    /// that is no number of rows.
    std::int64_t PreviewWanted();
    static constexpr std::int64_t kMaxPreviewRows = 10000;
    /// "partition=K/N" and the job's name ("job=", STILBROOK_JOB_ID or
    /// SLURM_ARRAY_JOB_ID) into `handler`; raises for a range that is no
    /// range, or no job.
    void PartitionWanted(TConvertSessionCmdHandler& handler);
    static constexpr int kMaxPartitions = 1024;

    TServerLogon source_;
    TServerLogon target_;
    std::string sessionFile_;
    TRunReport report_;
    /// The servers of the run's further workers, while the run lasts.
    std::vector<std::unique_ptr<TWorkerServers>> workers_;
};

}  // namespace stilbrook
