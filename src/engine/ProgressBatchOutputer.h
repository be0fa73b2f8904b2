#pragma once

#include <cstdint>
#include <string>

#include "engine/BatchOutputer.h"
#include "engine/GUIProgressMonitor.h"

namespace stilbrook {

/// Shows a many-item run as a second progress bar over the items.
class TProgressBatchOutputer : public TBatchOutputer {
public:
    TGUIProgressMonitor& Monitor() { return monitor_; }

    void SetSourceName(const std::string& name) override;
    /// Every status but "Failed" counts the item as done.
    void SetItemStatus(const std::string& status) override;
    void SetItemRows(std::int64_t count) override;
    void SetDestName(const std::string& name) override;
    void BeginBatch() override;
    void SetItemCount(std::int64_t count) override;
    void SetTotalRecords(std::int64_t count) override;
    void ShowMessage(const std::string& text) override;

    std::int64_t DoneCount() const { return doneCount_; }

private:
    void Refresh();

    TGUIProgressMonitor monitor_;
    std::string sourceName_;
    std::string destName_;
    std::int64_t doneCount_ = 0;
    std::int64_t itemRows_ = 0;
    std::int64_t itemCount_ = 0;
};

}  // namespace stilbrook
