#include "engine/GridDataConverter.h"

#include "app/ConfigSettings.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "engine/BadFileCreator.h"
#include "engine/ConvertItem.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/ConvertMiscOptions.h"
#include "session/DestOptions.h"

namespace stilbrook {

namespace {

constexpr std::int64_t kMaxLoggedRowErrors = 4;
constexpr std::int64_t kTracedWriteErrors = 20;

void Trace(const std::string& text) { TLog::GetLogger().Debug(text); }

void TraceInit(const std::string& step) { Trace("TGridDataConverter.Init " + step); }

}  // namespace

void TGridDataConverter::Init() {
    readerStuck_ = false;
    reader_ = nullptr;
    TraceInit("ConvertItem.Prepare");
    item_->Prepare();
    TraceInit("DataReader");
    reader_ = item_->DataReader;
    TraceInit("DataWriter");
    writer_ = item_->DataWriter;
    TraceInit("BadFileCreator");
    badFile_ = &item_->BadFileCreator();
    ErrorsToAllow = item_->MiscOptions ? item_->MiscOptions->ErrorsToAllow
                                       : TConvertMiscOptions::kDefaultErrorsToAllow;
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
    columnCount_ = reader_->GetColumnCount();
}

bool TGridDataConverter::RunsWriterStart() const {
    return !item_->DestOptions->InNTo1Run || item_->DestOptions->IsFirstItem;
}

bool TGridDataConverter::RunsWriterEnd() const {
    return !item_->DestOptions->InNTo1Run || item_->DestOptions->IsLastItem;
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        if (RunsWriterStart()) {
            Trace("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            writer_->BeforeWork();
        }
        Trace("TGridDataConverter.StartConvert DataReader.GotoIndex");
        if (!reader_->IsTotalUnknown() && reader_->GetTotalRows() > 0) reader_->GotoIndex(1);
        Trace("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& error) {
        RecordError(error.what());
        throw EStilbrook(error.what());
    }
}

void TGridDataConverter::AfterLoop() {
    if (!writer_->IsBatch()) return;
    try {
        writer_->FlushBatch();
        UpdateConverted(true);
    } catch (const std::exception& error) {
        WriteError(error);
        UpdateConverted(true);
    }
}

void TGridDataConverter::EndConvert() {
    try {
        if (RunsWriterEnd()) {
            Trace("TGridDataConverter.EndConvert DataWriter.AfterWork");
            writer_->AfterWork();
        }
        Trace("TGridDataConverter.EndConvert Done");
        if (badFile_->HasRows()) RecordError("Please see the Bad File: " + badFile_->Path() + ".");
    } catch (const std::exception& error) {
        RecordError(error.what());
        return;
    }
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::Finalize() {
    if (badFile_ != nullptr) badFile_->Finish();
    if (reader_ != nullptr) reader_->Close();
}

bool TGridDataConverter::SkipItem() {
    return reader_->GetTotalRows() == 0 && TConfigSettings::Current().NotCreateEmptyExportFile;
}

bool TGridDataConverter::HasNext() { return !readerStuck_ && reader_->HasNext(); }

void TGridDataConverter::Next() {
    std::int64_t before = reader_->GetRecordIndex();
    try {
        reader_->Next();
    } catch (const std::exception& error) {
        ReadError(error);
        // A reader that cannot move past a row would hand us that row forever.
        readerStuck_ = reader_->GetRecordIndex() == before;
    }
}

void TGridDataConverter::ConvertOneRecord() {
    writer_->BeginRecord();
    for (int i = 0; i < columnCount_; ++i) {
        std::string_view value;
        try {
            value = reader_->FilteredValue(i);
        } catch (const std::exception& error) {
            Trace("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
            ReadError(error);
            return;
        }
        try {
            writer_->SetValue(i, value);
        } catch (const std::exception& error) {
            Trace("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) +
                  ")");
            SetValueError(i, value, error);
            return;
        }
    }
    try {
        writer_->Write();
    } catch (const std::exception& error) {
        if (Status().Errors < kTracedWriteErrors) {
            Trace("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                  reader_->GetPositionText() + ": " + error.what());
        } else if (Status().Errors == kTracedWriteErrors) {
            Trace("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        }
        WriteError(error);
    }
}

bool TGridDataConverter::IsTotalUnknown() { return reader_->IsTotalUnknown(); }

void TGridDataConverter::CalcTotalRows() {
    Status().TotalRows = reader_->GetTotalRows();
    Trace("CalcTotalRows: " + std::to_string(Status().TotalRows));
}

std::int64_t TGridDataConverter::GetRecordIndex() { return reader_->GetRecordIndex(); }

void TGridDataConverter::ReadError(const std::exception& error) {
    Status().Errors += 1;
    RecordRowError("Read Data Error, at: " + reader_->GetPositionText(), error);
}

void TGridDataConverter::SetValueError(int column, std::string_view value,
                                       const std::exception& error) {
    Status().Errors += 1;
    std::string text = "Set Value Error, at " + reader_->GetPositionText() + ", Col: " +
                       std::to_string(column) + " [" + reader_->GetColumnName(column) + "]" +
                       ", Value: " + std::string(value);
    badFile_->WriteCurrentRow();
    RecordRowError(text, error);
}

void TGridDataConverter::WriteError(const std::exception& error) {
    if (writer_->IsBatch()) {
        Status().Errors += writer_->GetBatchErrorCount();
        badFile_->AppendBlock(writer_->GetBatchBadRows());
        RecordRowError(writer_->GetBatchErrorText(), error);
        return;
    }
    Status().Errors += 1;
    std::string text = "Write Data Error, at: " + reader_->GetPositionText() + "\r\n";
    for (int i = 0; i < columnCount_; ++i) {
        std::string value = Trim(reader_->GetValue(i));
        text += "Col: " + std::to_string(i) + "  Value: " + value +
                "  Length: " + std::to_string(Utf8Length(value)) + "\r\n";
    }
    badFile_->WriteCurrentRow();
    RecordRowError(text, error);
}

void TGridDataConverter::RecordRowError(const std::string& text, const std::exception& error) {
    Status().LastError = text + "\r\n" + error.what();
    Status().FireError();
    if (LoggedErrors <= kMaxLoggedRowErrors) {
        TLog::GetLogger().Error(error.what());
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
