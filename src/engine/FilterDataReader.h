#pragma once

#include "engine/DataReader.h"

namespace stilbrook {

/// A reader that wraps another and forwards every call to it. It does not
/// own the inner reader. `Reopen` and `OpenFirst` keep the base behaviour, so
/// they go through this reader's own `Open`. Whether the total is known is
/// the inner reader's answer too: a wrapper that claimed a total of -1 as
/// known would end the row loop before its first row.
class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader& inner) : inner_(&inner) {}

    TDataReader& Inner() const { return *inner_; }

    std::int64_t GetRecordIndex() const override { return inner_->GetRecordIndex(); }
    std::string GetPositionText() const override { return inner_->GetPositionText(); }
    bool GetHasHeader() const override { return inner_->GetHasHeader(); }
    std::string GetInfoText() const override;
    void Open() override { inner_->Open(); }
    void Close() override { inner_->Close(); }
    void GotoIndex(std::int64_t index) override { inner_->GotoIndex(index); }
    bool HasNext() override { return inner_->HasNext(); }
    void Next() override { inner_->Next(); }
    std::string GetColumnName(int index) const override { return inner_->GetColumnName(index); }
    std::string_view GetValue(int index) override { return inner_->GetValue(index); }
    std::string_view FilteredValue(int index) override { return inner_->FilteredValue(index); }
    std::int64_t GetTotalRows() const override { return inner_->GetTotalRows(); }
    int GetColumnCount() const override { return inner_->GetColumnCount(); }
    bool IsTotalUnknown() const override { return inner_->IsTotalUnknown(); }
    TColumnKind GetColumnKind(int index) const override { return inner_->GetColumnKind(index); }
    bool IsNull(int index) override { return inner_->IsNull(index); }
    std::string GetDescription() const override { return inner_->GetDescription(); }
    std::string GetBadFileName() const override { return inner_->GetBadFileName(); }

private:
    TDataReader* inner_;
};

}  // namespace stilbrook
