#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ColumnKind.h"
#include "platform/Object.h"

namespace stilbrook {

/// The source end of a conversion: delivers rows one at a time, every value
/// as text. SQL NULL arrives as the empty text and `IsNull` tells it apart
/// from an empty value (''). Values returned by `GetValue`/`FilteredValue`
/// stay valid until the reader moves (`Next`, `GotoIndex`, `Close`). Rows are
/// numbered from 1.
class TDataReader : public TObject {
public:
    virtual std::int64_t GetRecordIndex() const { return recordIndex_; }
    /// " Row " + the record index, for error messages.
    virtual std::string GetPositionText() const;
    virtual bool GetHasHeader() const { return hasHeader_; }
    virtual std::string GetInfoText() const;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Reopen() { Open(); }
    /// Opens for sampling; a reader may deliver only the first `count` rows.
    virtual void OpenFirst(std::int64_t count) { Open(); }
    /// Moves forward until the record index is `index`.
    virtual void GotoIndex(std::int64_t index) = 0;
    /// True while the reader is on a row.
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual std::string GetColumnName(int index) const = 0;
    virtual std::string_view GetValue(int index) = 0;
    virtual std::string_view FilteredValue(int index) { return GetValue(index); }
    virtual std::int64_t GetTotalRows() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual bool IsTotalUnknown() const { return false; }
    virtual std::string GetDescription() const = 0;
    virtual std::string GetBadFileName() const = 0;
    /// What the column holds by its source type (`Unknown` when the reader
    /// cannot tell).
    virtual TColumnKind GetColumnKind(int index) const { return TColumnKind::Unknown; }
    /// Whether the current row's value of column `index` is NULL. A reader
    /// that cannot tell NULL from the empty text answers by the text, so its
    /// empty values all count as NULL.
    virtual bool IsNull(int index) { return GetValue(index).empty(); }

protected:
    void SetRecordIndex(std::int64_t index) { recordIndex_ = index; }
    void SetHasHeader(bool hasHeader) { hasHeader_ = hasHeader; }

private:
    bool hasHeader_ = false;
    std::int64_t recordIndex_ = 0;
};

}  // namespace stilbrook
