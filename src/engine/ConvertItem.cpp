#include "engine/ConvertItem.h"

#include <cstdio>

#include "engine/BadFileCreator.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/PartRowDataReader.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/DestOptions.h"
#include "session/SourceOptions.h"

namespace stilbrook {

namespace {

void Trace(const std::string& step) { TLog::GetLogger().Debug(step); }

}  // namespace

TConvertItem::TConvertItem() : badFileCreator_(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::Prepare() {
    Trace("SourceOptions.PrepareConvert");
    TLog::GetLogger(TLog::kCommandLine).Debug("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    Trace("SourceOptions.DataReader");
    DataReader = &SourceOptions->DataReader();
    PrepareWriter();
    ApplyRowsSelection();
    Trace(SourceOptions->GetDescription());
    Trace(DestOptions->GetDescription());
    Trace(DataReader->GetInfoText());
    Trace(DataWriter->GetInfoText());
}

void TConvertItem::BeginRun() {
    writerPrepared_ = false;
    writerStarted_ = false;
    runBegun_ = false;
}

bool TConvertItem::WriterStartDue() const { return !DestOptions->InNTo1Run || !writerStarted_; }

void TConvertItem::PrepareWriter() {
    // In an N-to-1 run the first item that gets here hands the writer its
    // collection, whether or not the items before it failed.
    if (!DestOptions->InNTo1Run || !writerPrepared_) {
        Trace("DestOptions.PrepareConvert");
        DestOptions->PrepareConvert();
        writerPrepared_ = true;
        Trace("DestOptions.DataWriter");
        DataWriter = &DestOptions->DataWriter();
        BeginWriterRun();
        if (!DestOptions->InNTo1Run || DestOptions->IsFirstItem) return;
    }
    PrepareNTo1FollowingWriter();
}

void TConvertItem::BeginWriterRun() {
    if (runBegun_) return;
    DataWriter->BeginRun();
    runBegun_ = true;
}

void TConvertItem::PrepareNTo1FollowingWriter() {
    // A later table of an N-to-1 run: the one writer keeps its collection.
    // The item map has chosen this table's columns by name and given the
    // destination the first table's fields, so every table fills the same
    // fields from the same columns.
    DataWriter = &DestOptions->DataWriter();
    if (!DestOptions->CanMapFields()) return;
    Trace("DestOptions.RefreshAfterNTo1First");
    DestOptions->RefreshAfterNTo1First(DestOptions->FieldNames);
    Trace("DestOptions.DataWriter");
}

void TConvertItem::ApplyRowsSelection() {
    Trace("ConfigDataReaderWithConvertRowsSelectOptions");
    rowWindow_.reset();
    if (RowsSelectOptions == nullptr || LowerCase(RowsSelectOptions->LoadRowsType) != "part") return;
    // The skip is checked once the reader is open and knows its rows.
    rowWindow_ = std::make_unique<TPartRowDataReader>(*DataReader, RowsSelectOptions->SkipRows + 1,
                                                      RowsSelectOptions->LoadRows);
    DataReader = rowWindow_.get();
}

void TConvertItem::CheckSkip(std::int64_t total) const {
    std::int64_t skip = RowsSelectOptions->SkipRows;
    if (total > 0 && total < skip + 1) {
        throw EStilbrook("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" +
                         std::to_string(total) + ")");
    }
}

void TConvertItem::CheckSkipReachedRows() const {
    if (!rowWindow_ || !rowWindow_->Inner().IsTotalUnknown()) return;
    // The source ended within the skip: all it had is the total.
    if (!rowWindow_->Inner().HasNext()) CheckSkip(rowWindow_->SkippedRows());
}

std::int64_t TConvertItem::SkippedRows() const { return rowWindow_ ? rowWindow_->SkippedRows() : 0; }

void TConvertItem::DoAfterDataReaderOpen() {
    badFileCreator_->Init(*DataReader);
    if (rowWindow_ && !rowWindow_->Inner().IsTotalUnknown()) CheckSkip(rowWindow_->Inner().GetTotalRows());
    auto readCount = DataReader->GetColumnCount();
    auto writeCount = static_cast<long long>(DataWriter->FieldNames().size());
    if (writeCount >= readCount) return;
    char message[256];
    std::snprintf(message, sizeof message,
                  "ReadColumnCount: %d > WriteColumnCount: %lld, "
                  "SourceOptions.SelectedColumnCount: %zu, SourceOptions.OriginColumnCount: %zu. ",
                  readCount, writeCount, SourceOptions->SelectedIndexes.size(),
                  SourceOptions->AllColumns.size());
    throw EStilbrook(message);
}

}  // namespace stilbrook
