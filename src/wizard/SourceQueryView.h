#pragma once

#include <string>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TSourceQueryUIPackage;

/// The SQL editor of a query source; "Show Data" reports a change (typing
/// does not: the text reaches the session on "Show Data" and before a run).
class TSourceQueryView : public TDataConvertView {
public:
    explicit TSourceQueryView(TSourceQueryUIPackage& package);

    /// "Please input query." when the trimmed text is empty.
    bool Validate() override;

    std::string SqlText() const;
    void SetSqlText(const std::string& sql);

private:
    TSourceQueryUIPackage& package_;
};

}  // namespace stilbrook
