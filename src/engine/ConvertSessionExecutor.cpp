#include "engine/ConvertSessionExecutor.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/ExceptionStat.h"
#include "base/GuiRun.h"
#include "base/Outputer.h"
#include "engine/BadFileCreator.h"
#include "engine/BatchOutputer.h"
#include "engine/ConvertItem.h"
#include "engine/ConvertOutputer.h"
#include "engine/ConvertRun.h"
#include "engine/DataWriter.h"
#include "engine/ItemCheck.h"
#include "engine/ItemCompletion.h"
#include "engine/ItemAccount.h"
#include "engine/ItemProgress.h"
#include "log/Log.h"
#include "log/LogBlock.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"

namespace stilbrook {

TConvertSessionExecutor::TConvertSessionExecutor() : item_(std::make_unique<TConvertItem>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetConvertRun(TConvertRun* run) {
    // The item keeps its run's writer from one run to the next (a run that
    // configures no item still ends that writer's run); another run starts
    // with an item of its own.
    if (run != ConvertRun()) item_ = std::make_unique<TConvertItem>();
    TSessionExecutor::SetConvertRun(run);
    converter_.SetConvertItem(run ? item_.get() : nullptr);
    converter_.SetPump([this] { AfterRow(); });
}

void TConvertSessionExecutor::AfterRow() {
    if (item_->Plan.Progress != nullptr) item_->Plan.Progress->AfterRow();
    if (pump_) pump_();
    PollStopSource();
    if (stopped_) converter_.StopRequested = true;
}

void TConvertSessionExecutor::PollStopSource() {
    if (!stopReason_.empty() || !stopSource_) return;
    std::string reason = stopSource_();
    if (reason.empty()) return;
    stopReason_ = reason;
    Stop();
}

void TConvertSessionExecutor::SetConvertOutputer(TConvertOutputer* outputer) {
    convertOutputer_ = outputer;
    SetOutputer(outputer);
}

bool TConvertSessionExecutor::Execute() {
    errorMark_ = TExceptionStat::Mark();
    programFault_.clear();
    if (IsGuiRun()) DumpSessionForDiagnosis();
    bool result = false;
    try {
        itemCount_ = ConvertRun()->GetItemCount();
        // A set of tables that chose none would end as a run that copied
        // everything it was asked to: nothing.
        if (itemCount_ == 0) throw EStilbrook("the session names no source table");
        if (batchOutputer_) {
            batchOutputer_->BeginBatch();
            batchOutputer_->SetItemCount(itemCount_);
        }
        if (convertOutputer_) {
            convertOutputer_->SetStatus(&converter_.Status());
            convertOutputer_->Bind();
        }
        Convert();
        result = true;
    } catch (const std::exception& error) {
        NoteIfFault(error);
        if (Outputer()) Outputer()->Output(error.what());
        TLog::GetLogger().Error(std::string("In TConvertSessionExecutor.Execute, ") + error.what());
    }
    // Refused rows, a lost server or a bad name are the run's own results,
    // shown on its page; only a fault of the program asks for a report.
    if (!programFault_.empty()) TExceptionStat::ReportFault("Convert Has Exception.\n" + programFault_, errorMark_);
    return result;
}

void TConvertSessionExecutor::DumpSessionForDiagnosis() {
    TConvertRun& run = *ConvertRun();
    std::string path = ProductDataFolder("Stilbrook") + "recent." + run.DiagnosisFileExtension();
    TLogger& log = TLog::GetLogger();
    if (!std::ofstream(path, std::ios::trunc)) {
        log.Debug("Cannot create template session file \"" + path + "\": cannot write the file");
        return;
    }
    try {
        run.SaveForDiagnosis(path);
        std::ifstream in(path, std::ios::binary);
        log.Debug(std::string(std::istreambuf_iterator<char>(in), {}));
    } catch (const std::exception& error) {
        log.Debug(std::string("Cannot dump session file: ") + error.what());
    }
}

void TConvertSessionExecutor::Stop() {
    stopped_ = true;
    converter_.StopRequested = true;
    if (Outputer()) Outputer()->Output("Stopped");
}

void TConvertSessionExecutor::Report(const std::string& text) {
    if (Outputer()) Outputer()->Output(text);
    TLog::GetLogger().Debug(text);
}

void TConvertSessionExecutor::Convert() {
    std::string noun = ConvertRun()->ItemNoun();
    totalRecords_ = 0;
    failed_.clear();
    succeeded_.clear();
    itemsFailed_ = 0;
    unverified_.clear();
    targetFailed_ = false;
    stopReason_.clear();
    runCounts_ = TItemCounts();
    itemReports_.clear();
    lastRunStopped_ = false;
    converter_.BeginRun();
    if (!itemSource_) Report("Start Convert");
    reached_ = 0;
    for (int i = NextItem(-1); i >= 0 && !stopped_; i = NextItem(i)) {
        PollStopSource();
        if (stopped_) break;
        // Beside other executors, an item reports in one piece.
        std::optional<TLogBlock> block;
        if (itemSource_) block.emplace();
        ++reached_;
        if (!OneTargetRun()) targetFailed_ = false;
        std::string itemName;
        BeginItemReport();
        if (!ConfigItem(i, itemName)) {
            current_.Source = itemName;
            itemReports_.push_back(std::move(current_));
            continue;
        }
        ConvertItem(i, itemName);
    }
    EndWriterRun();
    // Cleared for the next run; the page still says how this one ended.
    lastRunStopped_ = stopped_;
    stopped_ = false;
    if (!itemSource_) Summary().Write([this](const std::string& line) { Report(line); }, noun);
    if (batchOutputer_) batchOutputer_->SetTotalRecords(totalRecords_);
    ConvertRun()->SetSucceededItems(succeeded_);
}

int TConvertSessionExecutor::NextItem(int last) {
    if (itemSource_) return itemSource_();
    return last + 1 < itemCount_ ? last + 1 : -1;
}

TRunSummary TConvertSessionExecutor::Summary() const {
    TRunSummary summary;
    summary.ItemCount = itemCount_;
    summary.Reached = reached_;
    summary.TotalRecords = totalRecords_;
    summary.Failed = failed_;
    summary.Unverified = unverified_;
    summary.StopReason = stopReason_;
    summary.Counts = runCounts_;
    return summary;
}

bool TConvertSessionExecutor::ConfigItem(int index, std::string& itemName) {
    try {
        ConvertRun()->ConfigItem(index, item_->Plan);
        itemName = ConvertRun()->GetSourceItemName();
        return true;
    } catch (const std::exception& error) {
        ReportFailure(error, "ConvertSession.ConfigOne(" + std::to_string(index) + ")");
        if (itemName.empty()) itemName = "Item on index: " + std::to_string(index);
        failed_.push_back(itemName);
        ++itemsFailed_;
        targetFailed_ = true;
        return false;
    }
}

void TConvertSessionExecutor::ConvertItem(int index, const std::string& itemName) {
    if (ConvertRun()->CanConvertCurrentItem()) {
        try {
            converter_.Execute();
        } catch (const std::exception& error) {
            std::string reason = converter_.Step.empty() ? error.what() : converter_.Step;
            char trace[512];
            std::snprintf(trace, sizeof trace, "MaybeExceptReason: %s , DataIndex: %lld. ",
                          reason.c_str(), static_cast<long long>(converter_.RowsThisRun));
            TLog::GetLogger().Debug(trace);
            ReportFailure(error, "GridDataConverter.Execute");
            // The total counts what every item wrote, failed ones too, as
            // their own lines do.
            totalRecords_ += converter_.Counts().Written;
            Report(converter_.Counts().FailureLine());
            AddRunCounts();
            failed_.push_back(itemName);
            ++itemsFailed_;
            targetFailed_ = true;
            SettleTarget();
            EndItemReport("failed");
            return;
        }
    }
    try {
        ConvertRun()->AfterConvertOne(index);
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug("ConvertSession.AfterConvertOne(" + std::to_string(index) +
                                "): " + error.what());
    }
    const TConvertStatus& status = converter_.Status();
    totalRecords_ += converter_.Counts().Written;
    bool verified = Verify(itemName) && Complete(itemName) && CheckContent(itemName) && Record(itemName);
    // Rows the target refused are in the rejected-rows file and counted; a
    // load cut short is not the table.
    if (!verified || converter_.StoppedEarly()) targetFailed_ = true;
    bool settled = SettleTarget();
    if (!verified || !settled) {
        if (verified) {
            failed_.push_back(itemName);
            ++itemsFailed_;
        }
        EndItemReport("failed");
        return;
    }
    if (item_->Plan.Progress != nullptr && !converter_.StoppedEarly()) item_->Plan.Progress->Finished();
    bool partly = converter_.StopRequested || status.Errors > 0;
    (partly ? failed_ : succeeded_).push_back(itemName);
    PassItemStatus(partly ? "Partly" : "Success");
    EndItemReport(partly ? "partly" : "succeeded");
}

void TConvertSessionExecutor::BeginItemReport() {
    current_ = TItemReport();
    itemStarted_ = std::chrono::steady_clock::now();
}

void TConvertSessionExecutor::EndItemReport(const std::string& status) {
    std::int64_t deleted = current_.Counts.Deleted;
    current_.Counts = converter_.Counts();
    current_.Counts.Deleted = deleted;
    current_.Status = status;
    current_.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - itemStarted_).count();
    try {
        current_.Source = ConvertRun()->GetSourceItemName();
        current_.Target = ConvertRun()->GetDestItemName();
        current_.LoadType = ConvertRun()->GetLoadType();
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Item report: ") + error.what());
    }
    const TBadFileCreator& rejected = item_->BadFileCreator();
    if (rejected.HasRows()) current_.RejectedFile = rejected.Path();
    itemReports_.push_back(std::move(current_));
    current_ = TItemReport();
}

void TConvertSessionExecutor::ReportCheck(const std::string& text) {
    Report(text);
    current_.Checks.push_back(text);
}

TDataWriter* TConvertSessionExecutor::Writer() {
    return ConvertRun() != nullptr ? item_->DataWriter : nullptr;
}

bool TConvertSessionExecutor::OneTargetRun() const { return item_->Plan.OneTargetRun; }

bool TConvertSessionExecutor::SettleTarget() {
    TDataWriter* writer = Writer();
    if (writer == nullptr) return true;
    // The tables of an N-to-1 run fill one collection: it is settled after
    // the last of them, and a table that failed anywhere fails it.
    if (OneTargetRun() && !item_->Plan.LastItem) return true;
    if (targetFailed_) writer->FailTarget();
    targetFailed_ = false;
    try {
        writer->SettleTarget();
        return true;
    } catch (const std::exception& error) {
        ReportFailure(error, "DataWriter.SettleTarget");
        return false;
    }
}

void TConvertSessionExecutor::EndWriterRun() {
    try {
        if (TDataWriter* writer = Writer()) writer->EndRun();
    } catch (const std::exception& error) {
        TLog::GetLogger().Error(std::string("In DataWriter.EndRun, ") + error.what());
    }
}

void TConvertSessionExecutor::AddRunCounts() {
    TItemCounts counts = converter_.Counts();
    runCounts_.Read += counts.Read;
    runCounts_.Written += counts.Written;
    runCounts_.Rejected += counts.Rejected;
    runCounts_.Skipped += counts.Skipped;
}

bool TConvertSessionExecutor::Verify(const std::string& itemName) {
    AddRunCounts();
    TItemCounts counts = converter_.Counts();
    if (item_->Plan.Preview) {
        ReportCheck("Preview: " + std::to_string(counts.Read) + " rows read, " + std::to_string(counts.Written) +
                    " shown, " + std::to_string(counts.Rejected) + " rejected; nothing was written to the target");
        return counts.Balanced();
    }
    ReportCheck(counts.VerificationLine());
    if (!counts.Balanced()) {
        MarkUnverified(itemName, counts.VerificationLine());
        return false;
    }
    if (!AccountEmbedded(itemName)) return false;
    return !countTargets_ || VerifyTargetCount(itemName);
}

bool TConvertSessionExecutor::AccountEmbedded(const std::string& itemName) {
    TItemAccount* account = item_->Plan.Account;
    if (account == nullptr) return true;
    std::string unaccounted;
    try {
        if (account->Account([this, &unaccounted](const std::string& line) {
                ReportCheck(line);
                if (line.starts_with("NOT VERIFIED") && unaccounted.empty()) unaccounted = line;
            })) {
            return true;
        }
    } catch (const std::exception& error) {
        unaccounted = std::string("NOT VERIFIED: ") + error.what();
        ReportCheck(unaccounted);
    }
    MarkUnverified(itemName, unaccounted);
    return false;
}

bool TConvertSessionExecutor::Complete(const std::string& itemName) {
    TItemCompletion* completion = item_->Plan.Completion;
    if (completion == nullptr || converter_.StoppedEarly()) return true;
    try {
        TItemCounts counts = converter_.Counts();
        completion->Complete(counts, [this](const std::string& line) { ReportCheck(line); });
        current_.Counts.Deleted = counts.Deleted;
        return true;
    } catch (const std::exception& error) {
        ReportFailure(error, "ItemCompletion.Complete");
        failed_.push_back(itemName);
        ++itemsFailed_;
        return false;
    }
}

bool TConvertSessionExecutor::Record(const std::string& itemName) {
    TItemCompletion* completion = item_->Plan.Completion;
    if (completion == nullptr || converter_.StoppedEarly()) return true;
    try {
        completion->Record(converter_.Counts(),
                           [this](const std::string& line) { ReportCheck(line); });
        return true;
    } catch (const std::exception& error) {
        ReportFailure(error, "ItemCompletion.Record");
        failed_.push_back(itemName);
        ++itemsFailed_;
        return false;
    }
}

bool TConvertSessionExecutor::CheckContent(const std::string& itemName) {
    TItemCheck* check = item_->Plan.Check;
    if (check == nullptr || converter_.StoppedEarly()) return true;
    TContentOutcome outcome;
    try {
        outcome = check->Check(converter_.Counts(), [this](const std::string& line) { ReportCheck(line); });
    } catch (const std::exception& error) {
        ReportFailure(error, "ItemCheck.Check");
        std::string line = std::string("NOT VERIFIED: the collection could not be compared with the source: ") +
                           error.what();
        ReportCheck(line);
        MarkUnverified(itemName, line);
        return false;
    }
    current_.Content = outcome;
    if (!outcome.Compared || outcome.Same) return true;
    MarkUnverified(itemName, outcome.Line);
    return false;
}

bool TConvertSessionExecutor::VerifyTargetCount(const std::string& itemName) {
    TDataWriter* writer = item_->DataWriter;
    std::int64_t expected = writer != nullptr ? writer->GetWrittenSinceEmptied() : -1;
    if (expected < 0) return true;  // appended: what was there before is not known
    std::string line;
    try {
        std::int64_t held = writer->CountTarget();
        std::string text = "the collection holds " + std::to_string(held) + " documents, " +
                           std::to_string(expected) +
                           (writer->Upserts() ? " expected after the merge" : " were written into it");
        if (held == expected) {
            ReportCheck("Verified: " + text);
            return true;
        }
        line = "NOT VERIFIED: " + text;
    } catch (const std::exception& error) {
        line = std::string("NOT VERIFIED: the collection could not be counted: ") + error.what();
    }
    ReportCheck(line);
    MarkUnverified(itemName, line);
    return false;
}

void TConvertSessionExecutor::MarkUnverified(const std::string& itemName, const std::string& line) {
    TLog::GetLogger().Error(itemName + ": " + line);
    unverified_.push_back(itemName);
    failed_.push_back(itemName);
    ++itemsFailed_;
    PassItemStatus("Failed");
}

void TConvertSessionExecutor::NoteIfFault(const std::exception& error) {
    if (programFault_.empty() && dynamic_cast<const EStilbrook*>(&error) == nullptr) programFault_ = error.what();
}

void TConvertSessionExecutor::ReportFailure(const std::exception& error, const std::string& place) {
    NoteIfFault(error);
    std::string message = error.what();
    if (Outputer()) {
        Outputer()->Output("Convert Failed");
        Outputer()->Output("ConvertSessionExecutor.Convert " + place + " Exception");
        Outputer()->Output(message);
        if (Trim(message) == "I/O error 32") {
            Outputer()->Output("Please close data file if it is opened in other application.");
        }
    }
    PassItemStatus("Failed");
    if (current_.Error.empty()) current_.Error = message;
    TLog::GetLogger().Error("In " + place + ", " + message);
}

void TConvertSessionExecutor::PassItemStatus(const std::string& status) {
    if (!batchOutputer_) return;
    try {
        batchOutputer_->SetSourceName(ConvertRun()->GetSourceItemName());
        batchOutputer_->SetItemStatus(status);
        if (status != "Failed") batchOutputer_->SetItemRows(converter_.Status().Converted);
        batchOutputer_->SetDestName(ConvertRun()->GetDestItemName());
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Batch outputer: ") + error.what());
    }
}

}  // namespace stilbrook
