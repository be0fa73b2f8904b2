#include "engine/GridDataConverter.h"

#include "base/ConfigSettings.h"
#include "engine/BadFileCreator.h"
#include "engine/ConvertItem.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/ItemProgress.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::int64_t kMaxLoggedRowErrors = 4;
constexpr std::int64_t kTracedWriteErrors = 20;
constexpr std::string_view kWriteErrorPrefix = "Write Data Error, at: ";
/// Values and messages longer than this are cut in the log; the
/// rejected-rows file keeps them whole.
constexpr std::size_t kLoggedValueLength = 200;
constexpr std::size_t kLoggedMessageLength = 1000;

void Trace(const std::string& text) { TLog::GetLogger().Debug(text); }

void TraceInit(const std::string& step) { Trace("TGridDataConverter.Init " + step); }

/// A text as the log shows it: whole when short, else its start and its size.
std::string Shortened(std::string_view text, std::size_t limit) {
    std::size_t length = Utf8Length(text);
    if (length <= limit) return std::string(text);
    return Utf8Left(text, limit) + "... (" + std::to_string(length) + " characters)";
}

}  // namespace

void TGridDataConverter::BeginRun() {
    if (item_ != nullptr) item_->BeginRun();
}

TItemCounts TGridDataConverter::Counts() const {
    TItemCounts counts;
    counts.Skipped = skipped_;
    counts.Read = RowsThisRun + skipped_;
    counts.Written = writer_ != nullptr ? writer_->GetWrittenCount() - writtenBefore_ : 0;
    counts.Rejected = badFile_ != nullptr ? badFile_->RowCount() : 0;
    counts.Unacknowledged = writer_ != nullptr ? writer_->GetUnacknowledgedCount() : 0;
    if (writer_ != nullptr && writer_->Upserts()) {
        TDataWriter::TUpsertCounts now = writer_->GetUpsertCounts();
        counts.Merged = true;
        counts.Inserted = now.Inserted - upsertsBefore_.Inserted;
        counts.Updated = now.Updated - upsertsBefore_.Updated;
        counts.Unchanged = now.Unchanged - upsertsBefore_.Unchanged;
    }
    return counts;
}

void TGridDataConverter::Init() {
    reader_ = nullptr;
    writer_ = nullptr;
    badFile_ = nullptr;
    skipped_ = 0;
    TraceInit("ConvertItem.Prepare");
    item_->Prepare();
    TraceInit("DataReader");
    reader_ = item_->DataReader;
    TraceInit("DataWriter");
    writer_ = item_->DataWriter;
    writtenBefore_ = writer_->GetWrittenCount();
    upsertsBefore_ = writer_->GetUpsertCounts();
    TraceInit("BadFileCreator");
    badFile_ = &item_->BadFileCreator();
    badFile_->StartCreate();
    ErrorsToAllow = item_->Plan.ErrorsToAllow;
    Status().SourceText = reader_->GetDescription();
    Status().DestText = writer_->GetDescription();
    DebugOnRecordLevel = true;
    Trace("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    TraceInit("DataReader.Open");
    reader_->Open();
    TraceInit("ConvertItem.DoAfterDataReaderOpen");
    item_->DoAfterDataReaderOpen();
    TraceInit("BadFileCreator.StartCreate");
    badFile_->StartCreate();
    TItemProgress* progress = item_->Plan.Progress;
    if (progress != nullptr && progress->ContinuesEarlierRun()) {
        badFile_->ContinueEarlier([progress](const std::vector<std::string>& values) {
            return progress->TakenBefore(values);
        });
    }
    columnCount_ = reader_->GetColumnCount();
    HandOverColumnKinds();
    namedBatch_ = writer_->IsBatch() && writer_->NamesRefusedRows();
    batchRows_.Clear();
    refusals_.clear();
}

void TGridDataConverter::HandOverColumnKinds() {
    std::vector<TColumnKind> kinds;
    if (TConfigSettings::Current().TypeBySource) {
        for (int i = 0; i < columnCount_; ++i) kinds.push_back(reader_->GetColumnKind(i));
    }
    writer_->SetColumnKinds(kinds);
}

bool TGridDataConverter::RunsWriterEnd() const {
    return !item_->Plan.OneTargetRun || item_->Plan.LastItem;
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        // The reader moves to the item's first row before the writer starts,
        // so a part load that finds no rows fails before a "Replace" load
        // empties the collection.
        Position();
        StartWriter();
        badFile_->StartRows();
        Trace("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& error) {
        RecordError(error.what());
        throw EStilbrook(error.what());
    }
}

void TGridDataConverter::Position() {
    Trace("TGridDataConverter.StartConvert DataReader.GotoIndex");
    // A source that could not be counted is positioned too: a part load
    // skips its rows by reading them.
    if (reader_->IsTotalUnknown() || reader_->GetTotalRows() > 0) reader_->GotoIndex(1);
    skipped_ = item_->SkippedRows();
    item_->CheckSkipReachedRows();
}

void TGridDataConverter::StartWriter() {
    if (!item_->WriterStartDue()) return;
    Trace("TGridDataConverter.StartConvert DataWriter.BeforeWork");
    writer_->BeforeWork();
    item_->WriterStarted();
}

void TGridDataConverter::AfterLoop() {
    if (!writer_->IsBatch()) return;
    if (namedBatch_) {
        AfterNamedBatch();
        return;
    }
    try {
        writer_->FlushBatch();
    } catch (const EConnectionLost&) {
        throw;
    } catch (const std::exception& error) {
        WriteError(error);
    }
    UpdateConverted();
}

void TGridDataConverter::EndConvert() {
    try {
        if (RunsWriterEnd()) {
            Trace("TGridDataConverter.EndConvert DataWriter.AfterWork");
            writer_->AfterWork();
        }
        Trace("TGridDataConverter.EndConvert Done");
        if (badFile_->HasRows()) RecordError("Please see the Bad File: " + badFile_->Path() + ".");
    } catch (const EConnectionLost&) {
        throw;
    } catch (const std::exception& error) {
        RecordError(error.what());
        return;
    }
    // The item's count is what the target acknowledged, not what was sent.
    Status().Converted = Counts().Written;
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::Finalize() {
    if (badFile_ != nullptr) badFile_->Finish();
    if (reader_ != nullptr) reader_->Close();
}

bool TGridDataConverter::SkipItem() {
    return reader_->GetTotalRows() == 0 && TConfigSettings::Current().NotCreateEmptyExportFile;
}

bool TGridDataConverter::HasNext() { return reader_->HasNext(); }

void TGridDataConverter::Next() {
    try {
        reader_->Next();
    } catch (const std::exception& error) {
        ReadError(error);
    }
}

void TGridDataConverter::ConvertOneRecord() {
    writer_->BeginRecord();
    for (int i = 0; i < columnCount_; ++i) {
        std::string_view value;
        // NULL and '' are both the empty text; only the reader can tell them apart.
        bool null = false;
        try {
            null = reader_->IsNull(i);
            if (!null) value = reader_->FilteredValue(i);
        } catch (const std::exception& error) {
            Trace("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
            ReadError(error);
        }
        try {
            if (null) {
                writer_->SetNull(i);
            } else {
                writer_->SetValue(i, value);
            }
        } catch (const std::exception& error) {
            Trace("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) +
                  ")");
            SetValueError(i, value, error);
            return;
        }
    }
    if (namedBatch_) {
        WriteToBatch();
        return;
    }
    try {
        writer_->Write();
    } catch (const EConnectionLost&) {
        throw;
    } catch (const std::exception& error) {
        TraceWriteError(reader_->GetPositionText(), error.what());
        WriteError(error);
    }
}

void TGridDataConverter::TraceWriteError(std::string_view position, std::string_view message) {
    if (Status().Errors < kTracedWriteErrors) {
        Trace("TGridDataConverter.ConvertOneRecord DataWriter.Write " + std::string(position) + ": " +
              Shortened(message, kLoggedMessageLength));
    } else if (Status().Errors == kTracedWriteErrors) {
        Trace("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    }
}

void TGridDataConverter::WriteToBatch() {
    std::int64_t number = writer_->GetBatchQueuedCount();
    batchRows_.Add(number, *reader_, columnCount_);
    try {
        writer_->Write();
    } catch (const EConnectionLost&) {
        throw;
    } catch (const std::exception& error) {
        // A failure after the writer took the row is not the row's own.
        if (writer_->GetBatchQueuedCount() != number) throw;
        // The writer did not take the row: it fails here, reported in its turn.
        std::vector<std::string_view> values;
        for (int i = 0; i < columnCount_; ++i) values.push_back(reader_->GetValue(i));
        batchRows_.SetBackFailure(WriteErrorText(reader_->GetPositionText(), values), error.what());
    }
    SettleBatch(MustSettle());
}

bool TGridDataConverter::MustSettle() {
    return ErrorsToAllow > 0 && static_cast<std::int64_t>(batchRows_.Size()) > ErrorsToAllow - Status().Errors;
}

bool TGridDataConverter::LimitReached() { return ErrorsToAllow > 0 && Status().Errors > ErrorsToAllow; }

void TGridDataConverter::SettleBatch(bool all) {
    ReportSettledRows();
    while (all && !LimitReached() && writer_->GetBatchFirstPending() < writer_->GetBatchQueuedCount()) {
        writer_->FlushBatch();
        ReportSettledRows();
    }
}

void TGridDataConverter::ReportSettledRows() {
    for (auto& refused : writer_->TakeRefusedRows()) refusals_.push_back(std::move(refused));
    const std::int64_t firstPending = writer_->GetBatchFirstPending();
    // Past the allowance a run stops after its row: the rows after it are
    // left for AfterLoop to drop, as a run row by row would never read them.
    while (!batchRows_.Empty() && !LimitReached()) {
        std::int64_t number = batchRows_.FrontNumber();
        if (number == TBatchRows::kNotTaken) {
            ReportFailedRow();
        } else if (number >= firstPending) {
            return;
        } else if (!refusals_.empty() && refusals_.front().Number == number) {
            ReportRefusedRow(refusals_.front().Message);
            refusals_.erase(refusals_.begin());
        }
        batchRows_.PopFront();
    }
}

void TGridDataConverter::ReportFailedRow() {
    // A row the writer would not take is traced as its failed write is
    // when rows go one by one.
    if (batchRows_.FrontErrorText().starts_with(kWriteErrorPrefix)) {
        TraceWriteError(batchRows_.FrontPosition(), batchRows_.FrontErrorMessage());
    }
    Status().Errors += 1;
    badFile_->WriteRow(batchRows_.FrontValues());
    RecordRowError(std::string(batchRows_.FrontErrorText()), batchRows_.FrontErrorMessage());
}

void TGridDataConverter::ReportRefusedRow(const std::string& message) {
    TraceWriteError(batchRows_.FrontPosition(), message);
    Status().Errors += 1;
    std::vector<std::string_view> values = batchRows_.FrontValues();
    badFile_->WriteRow(values);
    RecordRowError(WriteErrorText(batchRows_.FrontPosition(), values), message);
}

void TGridDataConverter::AfterNamedBatch() {
    if (!LimitReached()) SettleBatch(true);
    // Left only when the allowance stopped the run: these rows are neither
    // sent nor reported, and not counted as read.
    writer_->DiscardBatch();
    RowsThisRun -= static_cast<std::int64_t>(batchRows_.Size());
    batchRows_.Clear();
    refusals_.clear();
    UpdateConverted();
}

bool TGridDataConverter::IsTotalUnknown() { return reader_->IsTotalUnknown(); }

void TGridDataConverter::CalcTotalRows() {
    Status().TotalRows = reader_->GetTotalRows();
    Trace("CalcTotalRows: " + std::to_string(Status().TotalRows));
}

std::int64_t TGridDataConverter::GetRecordIndex() { return reader_->GetRecordIndex(); }

void TGridDataConverter::ReadError(const std::exception& error) {
    if (namedBatch_) {
        // The rows read before this one are stored or reported first.
        try {
            SettleBatch(true);
        } catch (const std::exception& settling) {
            Trace(std::string("TGridDataConverter.ReadError settling the batch: ") + settling.what());
        }
    }
    // The rows after this one cannot be had: going on would report a
    // shortened source as converted.
    std::string text = "Read Data Error, at:" + reader_->GetPositionText() + ": " + error.what();
    TLog::GetLogger().Error(text);
    throw EStilbrook(text);
}

void TGridDataConverter::SetValueError(int column, std::string_view value,
                                       const std::exception& error) {
    std::string text = "Set Value Error, at " + reader_->GetPositionText() + ", Col: " +
                       std::to_string(column) + " [" + reader_->GetColumnName(column) + "]" +
                       ", Value: " + Shortened(value, kLoggedValueLength);
    if (namedBatch_) {
        // Reported in its turn, after the rows before it that wait in the batch.
        batchRows_.Add(TBatchRows::kNotTaken, *reader_, columnCount_, text, error.what());
        SettleBatch(MustSettle());
        return;
    }
    Status().Errors += 1;
    badFile_->WriteCurrentRow();
    RecordRowError(text, error.what());
}

void TGridDataConverter::WriteError(const std::exception& error) {
    if (writer_->IsBatch()) {
        Status().Errors += writer_->GetBatchErrorCount();
        badFile_->AppendBlock(writer_->GetBatchBadRows());
        RecordRowError(writer_->GetBatchErrorText(), error.what());
        return;
    }
    Status().Errors += 1;
    std::vector<std::string_view> values;
    for (int i = 0; i < columnCount_; ++i) values.push_back(reader_->GetValue(i));
    std::string text = WriteErrorText(reader_->GetPositionText(), values);
    badFile_->WriteCurrentRow();
    RecordRowError(text, error.what());
}

std::string TGridDataConverter::WriteErrorText(std::string_view position,
                                               const std::vector<std::string_view>& values) {
    std::string text = std::string(kWriteErrorPrefix) + std::string(position) + "\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string_view value = TrimView(values[i]);
        text += "Col: " + std::to_string(i) + "  Value: " + Shortened(value, kLoggedValueLength) +
                "  Length: " + std::to_string(Utf8Length(value)) + "\r\n";
    }
    return text;
}

void TGridDataConverter::RecordRowError(const std::string& text, std::string_view errorMessage) {
    std::string message = Shortened(errorMessage, kLoggedMessageLength);
    Status().LastError = text + "\r\n" + message;
    Status().FireError();
    if (LoggedErrors <= kMaxLoggedRowErrors) {
        TLog::GetLogger().Error(message);
        ++LoggedErrors;
    }
}

void TGridDataConverter::RecordError(const std::string& message) {
    Status().LastError =
        "On record index " + std::to_string(reader_->GetRecordIndex()) + ", " + message;
    Status().FireError();
    TLog::GetLogger().Error(message);
}

}  // namespace stilbrook
