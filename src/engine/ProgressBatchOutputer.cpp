#include "engine/ProgressBatchOutputer.h"

#include "engine/ConvertStatus.h"

namespace stilbrook {

void TProgressBatchOutputer::BeginBatch() {
    monitor_.Reset();
    monitor_.StartTime = TConvertStatus::NowMs();
    sourceName_.clear();
    destName_.clear();
    doneCount_ = 0;
    itemRows_ = 0;
}

void TProgressBatchOutputer::SetItemCount(std::int64_t count) {
    monitor_.SetTotal(count);
    itemCount_ = count;
    if (count > 1000) monitor_.SetStep((count + 99) / 100);
}

void TProgressBatchOutputer::SetSourceName(const std::string& name) {
    sourceName_ = name;
    destName_.clear();
    itemRows_ = 0;
}

void TProgressBatchOutputer::SetItemRows(std::int64_t count) {
    itemRows_ = count;
    Refresh();
}

void TProgressBatchOutputer::SetDestName(const std::string& name) {
    destName_ = name;
    Refresh();
}

void TProgressBatchOutputer::SetItemStatus(const std::string& status) {
    if (status != "Failed") ++doneCount_;
    Refresh();
}

void TProgressBatchOutputer::Refresh() {
    if (!sourceName_.empty() && !destName_.empty()) monitor_.Progress(doneCount_);
}

void TProgressBatchOutputer::SetTotalRecords(std::int64_t count) {
    monitor_.AppendStatus("Total Records: " + std::to_string(count));
}

void TProgressBatchOutputer::ShowMessage(const std::string& text) { monitor_.ShowMessage(text); }

}  // namespace stilbrook
