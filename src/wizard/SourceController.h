#pragma once

#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

/// A controller of one source item.
class TSourceController : public TDataConvertController {
public:
    virtual void SetSetType(const std::string& setType) { setType_ = setType; }
    /// Makes the named item the source (a table source selects that table).
    virtual void SetItemName(const std::string& name) = 0;
    /// Next on the source page: a source whose edits reach the session only
    /// on request (a query's text) takes them now, so the next page proposes
    /// its collection and fields from what the user sees.
    virtual void Commit() {}
    /// Chooses the table as the user would (a query source has none).
    virtual void ChooseTable(const std::string& table) {}

    const std::string& SetType() const { return setType_; }

private:
    std::string setType_ = "SetType1To1";
};

}  // namespace stilbrook
