#include "wizard/DocumentPreview.h"

#include "base/Outputer.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ItemReport.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/MongoWriter.h"
#include "session/ConvertSession.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {
namespace {

/// The session as a run of one of its items alone; what the run learns is
/// not the session's (no succeeded items, no item marked converted).
class TOneItemRun : public TConvertRun {
public:
    TOneItemRun(TConvertSession& session, int item) : session_(session), item_(item) {}

    int GetItemCount() const override { return session_.GetItemCount() > item_ ? 1 : 0; }
    void ConfigItem(int, TConvertPlan& plan) override { session_.ConfigItem(item_, plan); }
    bool CanConvertCurrentItem() const override { return session_.CanConvertCurrentItem(); }
    void AfterConvertOne(int) override {}
    std::string GetSourceItemName() const override { return session_.GetSourceItemName(); }
    std::string GetDestItemName() const override { return session_.GetDestItemName(); }
    std::string GetLoadType() const override { return session_.GetLoadType(); }
    void SetSucceededItems(const std::vector<std::string>&) override {}
    std::string ItemNoun() const override { return session_.ItemNoun(); }
    std::string DiagnosisFileExtension() const override { return session_.DiagnosisFileExtension(); }
    void SaveForDiagnosis(const std::string& path) override { session_.SaveForDiagnosis(path); }

private:
    TConvertSession& session_;
    const int item_;
};

/// Keeps the run's report lines; it has no log file.
class TLineCollector : public TOutputer {
public:
    void Bind() override {}
    void Output(const std::string& text) override { Lines.push_back(text); }

    std::vector<std::string> Lines;
};

/// The session previews `rows` rows into `documents` while it lives, and is
/// back to running for real, with no receiver, when it goes.
class TPreviewScope {
public:
    TPreviewScope(TConvertSession& session, std::int64_t rows, std::vector<std::string>& documents)
        : session_(session) {
        session_.Preview = rows;
        session_.PreviewSink = [&documents](const std::string& json) { documents.push_back(json); };
    }
    ~TPreviewScope() {
        session_.Preview = 0;
        session_.PreviewSink = nullptr;
        // The writer serves the session's real runs too: it must not hold
        // on to the receiver, nor stay a previewing one.
        auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&session_.DestSet().DestOptions());
        if (dest == nullptr) return;
        dest->Preview = false;
        dest->PreviewSink = nullptr;
        try {
            dest->MongoWriter().SetPreview(false);
            dest->MongoWriter().SetPreviewSink(nullptr);
        } catch (const std::exception& error) {
            TLog::GetLogger().Debug(std::string("Preview: ") + error.what());
        }
    }
    TPreviewScope(const TPreviewScope&) = delete;
    TPreviewScope& operator=(const TPreviewScope&) = delete;

private:
    TConvertSession& session_;
};

bool SourceConnected() {
    TDBObjectFactory* database = TDBGlobalStore::DBObjectFactory().Find();
    return database != nullptr && database->Connection().IsConnected();
}

}  // namespace

TDocumentPreview::TResult TDocumentPreview::Run(std::int64_t rows, int item) {
    TResult result;
    try {
        result.ItemCount = session_.GetItemCount();
        if (item < 0 || result.ItemCount <= item) {
            result.Failure = "The session names no source table: there is nothing to preview.";
        } else if (!SourceConnected()) {
            result.Failure = "Not logged on to the source database: there is nothing to preview.";
        } else {
            RunPreview(rows, item, result);
        }
    } catch (const std::exception& error) {
        result.Failure = error.what();
    }
    if (!result.Failure.empty()) result.Documents.clear();
    return result;
}

void TDocumentPreview::RunPreview(std::int64_t rows, int item, TResult& result) {
    TOneItemRun run(session_, item);
    TLineCollector lines;
    TConvertSessionExecutor executor;
    executor.SetConvertRun(&run);
    executor.SetOutputer(&lines);
    if (pump_) executor.SetPump(pump_);
    bool ran = false;
    {
        TPreviewScope scope(session_, rows, result.Documents);
        ran = executor.Execute();
    }
    const std::vector<TItemReport>& reports = executor.ItemReports();
    if (!ran) {
        result.Failure = lines.Lines.empty() ? std::string("The preview failed.") : lines.Lines.back();
        return;
    }
    if (reports.empty()) {
        result.Failure = "The preview read no item.";
        return;
    }
    const TItemReport& report = reports.front();
    if (!report.Error.empty()) {
        result.Failure = report.Error;
        return;
    }
    if (!report.Checks.empty()) result.Check = report.Checks.front();
    DescribeItem(result);
}

void TDocumentPreview::DescribeItem(TResult& result) const {
    result.Item = session_.GetSourceItemName() + " into " + session_.GetDestItemName();
    try {
        result.Fate = session_.DestSet().DestOptions().LoadSummary();
    } catch (const std::exception& error) {
        // The documents are shown all the same; the run counts again anyway.
        result.Fate = std::string("(what becomes of the collection cannot be read now: ") + error.what() + ")";
    }
}

}  // namespace stilbrook
