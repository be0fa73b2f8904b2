#include "engine/ConvertItem.h"

#include <cstdio>

#include "engine/BadFileCreator.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/ItemSource.h"
#include "engine/ItemTarget.h"
#include "engine/PartRowDataReader.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

void Trace(const std::string& step) { TLog::GetLogger().Debug(step); }

}  // namespace

TConvertItem::TConvertItem() : badFileCreator_(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::Prepare() {
    Trace("SourceOptions.PrepareConvert");
    TLog::GetLogger(TLog::kCommandLine).Debug("SourceOptions.PrepareConvert");
    Plan.Source->PrepareConvert();
    Trace("SourceOptions.DataReader");
    DataReader = &Plan.Source->DataReader();
    PrepareWriter();
    ApplyRowsSelection();
    Trace(Plan.Source->GetDescription());
    Trace(Plan.Target->GetDescription());
    Trace(DataReader->GetInfoText());
    Trace(DataWriter->GetInfoText());
}

void TConvertItem::BeginRun() {
    writerPrepared_ = false;
    writerStarted_ = false;
    runBegun_ = false;
}

bool TConvertItem::WriterStartDue() const { return !Plan.OneTargetRun || !writerStarted_; }

void TConvertItem::PrepareWriter() {
    // In an N-to-1 run the first item that gets here hands the writer its
    // collection, whether or not the items before it failed.
    if (!Plan.OneTargetRun || !writerPrepared_) {
        Trace("DestOptions.PrepareConvert");
        Plan.Target->PrepareConvert();
        writerPrepared_ = true;
        Trace("DestOptions.DataWriter");
        DataWriter = &Plan.Target->DataWriter();
        BeginWriterRun();
        if (!Plan.OneTargetRun || Plan.FirstItem) return;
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
    // The run has chosen this table's columns by name and given the
    // target the first table's fields, so every table fills the same
    // fields from the same columns.
    DataWriter = &Plan.Target->DataWriter();
    if (!Plan.Target->CanMapFields()) return;
    Trace("DestOptions.RefreshAfterNTo1First");
    Plan.Target->RefreshAfterFirstItem();
    Trace("DestOptions.DataWriter");
}

void TConvertItem::ApplyRowsSelection() {
    Trace("ConfigDataReaderWithConvertRowsSelectOptions");
    rowWindow_.reset();
    if (!Plan.Rows.Part) return;
    // The skip is checked once the reader is open and knows its rows.
    rowWindow_ = std::make_unique<TPartRowDataReader>(*DataReader, Plan.Rows.SkipRows + 1, Plan.Rows.LoadRows);
    DataReader = rowWindow_.get();
}

void TConvertItem::CheckSkip(std::int64_t total) const {
    std::int64_t skip = Plan.Rows.SkipRows;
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
                  readCount, writeCount, Plan.Source->SelectedColumnCount(), Plan.Source->OriginColumnCount());
    throw EStilbrook(message);
}

}  // namespace stilbrook
