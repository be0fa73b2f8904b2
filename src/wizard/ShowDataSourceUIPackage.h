#pragma once

#include <memory>
#include <string>

#include "wizard/SourceUIPackage.h"
#include "controls/GridControl.h"

namespace stilbrook {

/// A source package of the source type with the sample grid beside it.
class TShowDataSourceUIPackage : public TSourceUIPackage {
public:
    /// Wraps the package the session factory makes for `originType`
    /// ("Table_Origin", "Query_Origin").
    explicit TShowDataSourceUIPackage(const std::string& originType);
    ~TShowDataSourceUIPackage() override;

    void Bind(TFormControls& form) override;

    TSourceUIPackage& Source() const { return *source_; }
    /// Null when the page has no sample grid.
    TGridControl* Data = nullptr;

private:
    std::unique_ptr<TSourceUIPackage> source_;
};

}  // namespace stilbrook
