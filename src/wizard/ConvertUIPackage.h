#pragma once

#include <memory>

#include "wizard/UIPackage.h"

namespace stilbrook {

class TConvertTypeOptions;

/// The packages of the thirteen page areas of one session kind, each made by
/// the session factory: source, destination, item map, field map, preview,
/// rows select, execute, misc, merge, incremental read, verify, workers and
/// embedded tables.
/// A wizard binds each area to its own page.
class TConvertUIPackage : public TUIPackage {
public:
    explicit TConvertUIPackage(const TConvertTypeOptions& options);
    ~TConvertUIPackage() override;

    /// Binds every area to one form.
    void Bind(TFormControls& form) override;

    TUIPackage& Source() const { return *source_; }
    TUIPackage& Dest() const { return *dest_; }
    TUIPackage& ItemMap() const { return *itemMap_; }
    TUIPackage& FieldMap() const { return *fieldMap_; }
    TUIPackage& Preview() const { return *preview_; }
    TUIPackage& RowsSelect() const { return *rowsSelect_; }
    TUIPackage& Execute() const { return *execute_; }
    TUIPackage& Misc() const { return *misc_; }
    /// The merge group of the target page.
    TUIPackage& Merge() const { return *merge_; }
    /// The incremental read of the source page; a plain package for kinds
    /// that have none.
    TUIPackage& Incremental() const { return *incremental_; }
    /// The summary page's comparison of each collection with its source.
    TUIPackage& Verify() const { return *verify_; }
    /// The summary page's tables at once in scheduled runs; hidden but for
    /// tables into as many collections.
    TUIPackage& Workers() const { return *workers_; }
    /// The embedded tables page; bound only by wizards that have it.
    TUIPackage& Embed() const { return *embed_; }

private:
    std::unique_ptr<TUIPackage> source_;
    std::unique_ptr<TUIPackage> dest_;
    std::unique_ptr<TUIPackage> itemMap_;
    std::unique_ptr<TUIPackage> fieldMap_;
    std::unique_ptr<TUIPackage> preview_;
    std::unique_ptr<TUIPackage> rowsSelect_;
    std::unique_ptr<TUIPackage> execute_;
    std::unique_ptr<TUIPackage> misc_;
    std::unique_ptr<TUIPackage> merge_;
    std::unique_ptr<TUIPackage> incremental_;
    std::unique_ptr<TUIPackage> verify_;
    std::unique_ptr<TUIPackage> workers_;
    std::unique_ptr<TUIPackage> embed_;
};

}  // namespace stilbrook
