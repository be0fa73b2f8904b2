#include "app/PellucorCmdLineProcessor.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/App.h"
#include "app/ConvertSessionCmdHandler.h"
#include "app/PasswordParams.h"
#include "app/WorkerServers.h"
#include "base/ConfigSettings.h"
#include "session/ConvertMiscOptions.h"
#include "log/Logger.h"
#include "log/StreamLogAppender.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "session/ConvertSessionObjectFactory.h"

namespace stilbrook {

TPellucorCmdLineProcessor::TPellucorCmdLineProcessor(TConvertSessionObjectFactory* sessionFactory,
                                                     TServerLogon source, TServerLogon target)
    : TCmdLineProcessor(sessionFactory), source_(std::move(source)), target_(std::move(target)) {}

TRunStatus TPellucorCmdLineProcessor::Process() {
    WarnUnknownParams();
    WarnConfigSettings();
    sessionFile_ = Params().Value("session");
    report_.SessionFile = sessionFile_;
    if (!Logon()) {
        report_.Error = "The logons failed; the log says why.";
        return TRunStatus::Failed;
    }
    // Logon parameters without a session only test the two logons.
    if (sessionFile_.empty()) return TRunStatus::Success;
    return RunSession();
}

TPellucorCmdLineProcessor::~TPellucorCmdLineProcessor() = default;

void TPellucorCmdLineProcessor::WarnUnknownParams() {
    // Unknown names are ignored as they always were, but a typo in a cron
    // job ("sesion=") must not pass unnoticed.
    static const std::set<std::string> kKnown{
        "session",        "logfile",        "verify",         "full",           "report",         "progress",       "preview",        "partition",      "job",            "workers",        "partitions",     "resume",         "mssql_server",        "server",
        "mssql_port",     "port",           "mssql_database", "database",           "mssql_username",
        "username",       "mssql_password", "password",      "mssql_password_file", "mssql_auth",
        "auth",           "mongo_host",     "host",          "mongo_port",          "mongo_database",
        "mongo_username", "mongo_password", "mongo_password_file"};
    const auto& params = Params().Params();
    for (std::size_t i = 0; i < params.size(); ++i) {
        auto equals = params[i].find('=');
        // Without "=" the text may be a value a stray blank cut off its
        // name ("mssql_password= secret"): it is never shown.
        if (equals == std::string::npos) {
            Warn("parameter " + std::to_string(i + 1) + " has no '='");
            continue;
        }
        std::string name = Trim(params[i].substr(0, equals));
        if (kKnown.count(LowerCase(name)) > 0) continue;
        Warn("unknown parameter \"" + params[i].substr(0, equals) + "=...\" is ignored (see --help)");
    }
}

void TPellucorCmdLineProcessor::WarnConfigSettings() {
    for (const auto& warning : TConfigSettings::Current().Warnings) Warn(warning);
}

void TPellucorCmdLineProcessor::Warn(const std::string& warning) {
    Log().Warn(warning);
    std::fprintf(stderr, "%s: %s\n", TApp::AppNameFromPath(TApp::ProgramPath()).c_str(), warning.c_str());
}

bool TPellucorCmdLineProcessor::UsesParams() const {
    for (const auto& param : Params().Params()) {
        std::string name = LowerCase(param.substr(0, param.find('=')));
        if (name.find("database") != std::string::npos || name.find("server") != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool TPellucorCmdLineProcessor::SessionHasSection(const std::string& section) const {
    std::error_code error;
    if (sessionFile_.empty() || !std::filesystem::exists(sessionFile_, error)) return false;
    return TIniFile(sessionFile_).SectionExists(section);
}

bool TPellucorCmdLineProcessor::LogonBoth(const TServerLogon& source, const TServerLogon& target) {
    // Before either logon: a password file that is refused stops the run
    // with nothing done.
    TParamList params = Params();
    TPasswordParams::Resolve(params);
    const TParamList* useParams = UsesParams() ? &params : nullptr;
    if (!LogonOne(source, useParams, "SourceDB", "Can not logon Source DB, no cmd params, no ini values.")) {
        return false;
    }
    return LogonOne(target, useParams, "TargetDB", "Can not logon Target DB, no cmd params, no ini values.");
}

TConvertSessionObjectFactory& TPellucorCmdLineProcessor::NewWorker() {
    auto servers = std::make_unique<TWorkerServers>();
    if (!LogonBoth(servers->SourceLogon(), servers->TargetLogon())) {
        throw EStilbrook("A worker of the run could not log on to the servers as the run did.");
    }
    workers_.push_back(std::move(servers));
    return workers_.back()->Sessions();
}

int TPellucorCmdLineProcessor::WorkersWanted(const std::string& name) {
    std::string text = Trim(Params().Value(name));
    if (text.empty()) return 0;
    int workers = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), workers);
    if (error != std::errc() || end != text.data() + text.size() || workers < 1 ||
        workers > TConvertMiscOptions::kMaxWorkers) {
        throw EStilbrook(name + "=" + text + " is not a number of " +
                         (name == "workers" ? "items loaded at once" : "ranges of a table") + " from 1 to " +
                         std::to_string(TConvertMiscOptions::kMaxWorkers) + ".");
    }
    return workers;
}

bool TPellucorCmdLineProcessor::LogonOne(const TServerLogon& logon, const TParamList* params,
                                         const std::string& section,
                                         const std::string& missingMessage) {
    if (!logon.IsPresent()) return true;
    if (params != nullptr) return logon.FromParams(*params);
    if (SessionHasSection(section)) return logon.FromIni(sessionFile_, section);
    Log().Error(missingMessage);
    return false;
}

bool TPellucorCmdLineProcessor::Logon() {
    if (!source_.IsPresent() && !target_.IsPresent()) return true;
    try {
        return LogonBoth(source_, target_);
    } catch (const std::exception& error) {
        Log().Error(error.what());
        return false;
    }
}

TRunStatus TPellucorCmdLineProcessor::RunSession() {
    std::error_code error;
    if (!std::filesystem::exists(sessionFile_, error)) {
        Log().Error("session file: " + sessionFile_ + " not exists.");
        report_.Error = "session file: " + sessionFile_ + " not exists.";
        return TRunStatus::Failed;
    }
    Log().Info(sessionFile_);
    // Nothing has been changed yet: a run that cannot keep its log stops here.
    if (LogFileFailed()) return TRunStatus::Failed;
    if (SessionFactory() == nullptr || !SessionFactory()->IsSessionFile(sessionFile_)) {
        Log().Error("invalid session file: " + sessionFile_);
        report_.Error = "invalid session file: " + sessionFile_;
        return TRunStatus::Failed;
    }
    TConvertSessionCmdHandler handler(*SessionFactory(), LogAppender());
    std::vector<std::string> verify = VerifyWords();
    auto wanted = [&verify](const char* word) { return std::find(verify.begin(), verify.end(), word) != verify.end(); };
    handler.CountTargets = wanted("count") || TConfigSettings::Current().VerifyCounts;
    handler.VerifyContent = wanted("content");
    handler.ReadEverything = ReadEverythingWanted();
    std::string resume = Trim(Params().Value("resume"));
    if (!resume.empty() && resume != "0" && resume != "1") {
        throw EStilbrook("resume=" + resume + " is neither 0 nor 1.");
    }
    handler.Resume = resume == "1";
    handler.Preview = PreviewWanted();
    PartitionWanted(handler);
    handler.Workers = WorkersWanted("workers");
    handler.Partitions = WorkersWanted("partitions");
    if (handler.Partitions > 1 && handler.PartitionCount > 0) {
        throw EStilbrook("partitions= splits each table within this process; partition=K/N already loads one range "
                         "of them: give one or the other.");
    }
    if (handler.Partitions > 1 && handler.CountTargets) {
        handler.CountTargets = false;
        Warn("verify=count is not made with partitions=: the ranges write into the same collections at once");
    }
    handler.NewWorker = [this]() -> TConvertSessionObjectFactory& { return NewWorker(); };
    if (handler.PartitionCount > 0 && handler.CountTargets) {
        handler.CountTargets = false;
        Warn("verify=count is not made with partition=: the other processes write into the same collections");
    }
    TTerminalProgress progress(TTerminalProgress::ModeFor(Trim(Params().Value("progress"))), stderr);
    handler.Progress = &progress;
    // A log on the same terminal takes the progress line away before each
    // of its own lines.
    if (StreamAppender() != nullptr) StreamAppender()->SetBeforeLine([&progress] { progress.Clear(); });
    TRunStatus status = TRunStatus::Failed;
    try {
        status = handler.Execute(sessionFile_, LogFileName());
    } catch (const std::exception& failure) {
        if (StreamAppender() != nullptr) StreamAppender()->SetBeforeLine(nullptr);
        report_.Error = failure.what();
        report_.Items = handler.ItemReports;
        throw;
    }
    if (StreamAppender() != nullptr) StreamAppender()->SetBeforeLine(nullptr);
    report_.Items = handler.ItemReports;
    report_.StoppedBy = handler.StopReason;
    return status;
}

TRunStatus TPellucorCmdLineProcessor::Finish(TRunStatus status) {
    std::string path = Trim(Params().Value("report"));
    if (path.empty()) path = TConfigSettings::Current().ReportFile;
    if (path.empty()) return status;
    report_.Ended = std::chrono::system_clock::now();
    report_.ExitStatus = static_cast<int>(status);
    if (status == TRunStatus::Failed && report_.Error.empty() && report_.Items.empty()) {
        report_.Error = "The run failed before its items; the log says why.";
    }
    try {
        report_.WriteTo(path);
        return status;
    } catch (const std::exception& failure) {
        Log().Error(failure.what());
        std::fprintf(stderr, "%s\n", failure.what());
        return TRunStatus::Failed;
    }
}

void TPellucorCmdLineProcessor::PartitionWanted(TConvertSessionCmdHandler& handler) {
    std::string text = Trim(Params().Value("partition"));
    if (text.empty()) return;
    int index = 0;
    int count = 0;
    std::size_t slash = text.find('/');
    auto number = [](const std::string& digits, int& value) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    if (slash == std::string::npos || !number(text.substr(0, slash), index) || !number(text.substr(slash + 1), count) ||
        count < 1 || count > kMaxPartitions || index < 1 || index > count) {
        throw EStilbrook("partition=" + text + " is not K/N: range K (from 1) of N ranges, N from 1 to " +
                         std::to_string(kMaxPartitions) + ".");
    }
    std::string job = Trim(Params().Value("job"));
    for (const char* variable : {"STILBROOK_JOB_ID", "SLURM_ARRAY_JOB_ID"}) {
        const char* value = std::getenv(variable);
        if (job.empty() && value != nullptr) job = Trim(value);
    }
    if (job.empty()) {
        throw EStilbrook("partition=" + text + " needs the name of the job its processes share (job=ID, or "
                         "STILBROOK_JOB_ID in the environment): they draw the ranges once for it.");
    }
    handler.PartitionIndex = index;
    handler.PartitionCount = count;
    handler.Job = job;
}

std::int64_t TPellucorCmdLineProcessor::PreviewWanted() {
    std::string text = Trim(Params().Value("preview"));
    if (text.empty()) return 0;
    std::int64_t rows = 0;
    try {
        std::size_t used = 0;
        rows = std::stoll(text, &used);
        if (used != text.size()) rows = 0;
    } catch (const std::exception&) {
        rows = 0;
    }
    if (rows < 1 || rows > kMaxPreviewRows) {
        throw EStilbrook("preview=" + text + " is not a number of rows from 1 to " + std::to_string(kMaxPreviewRows) +
                         "; nothing was run");
    }
    Log().Info("Preview: the first " + std::to_string(rows) + " rows of each item are shown as they would be "
               "stored; nothing is written to MongoDB");
    return rows;
}

bool TPellucorCmdLineProcessor::ReadEverythingWanted() {
    std::string full = Trim(Params().Value("full"));
    if (full.empty() || full == "0") return false;
    if (full != "1") Log().Warn("full=" + full + " is not known; full=1 reads every row of an incremental item");
    return full == "1";
}

std::vector<std::string> TPellucorCmdLineProcessor::VerifyWords() {
    std::vector<std::string> words;
    for (const auto& part : Split(Params().Value("verify"), ',')) {
        std::string word = LowerCase(Trim(part));
        if (word.empty()) continue;
        if (word != "count" && word != "content") {
            Log().Warn("verify=" + word + " is not known; verify=count counts the collections, verify=content "
                       "compares them with their source");
            continue;
        }
        words.push_back(word);
    }
    return words;
}


}  // namespace stilbrook
