#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

/// Shows the result of each item of a many-item run.
class TBatchOutputer {
public:
    virtual ~TBatchOutputer() = default;

    virtual void SetSourceName(const std::string& name) = 0;
    /// "Success", "Partly" or "Failed".
    virtual void SetItemStatus(const std::string& status) = 0;
    virtual void SetItemRows(std::int64_t count) = 0;
    virtual void SetDestName(const std::string& name) = 0;
    virtual void BeginBatch() = 0;
    virtual void SetItemCount(std::int64_t count) = 0;
    virtual void SetTotalRecords(std::int64_t count) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace stilbrook
