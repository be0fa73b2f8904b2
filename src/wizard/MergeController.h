#pragma once

#include <string>
#include <vector>

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TDestSetOptions;
class TMergeView;
class TSourceOptions;

/// The merge part of the target page (`TMergeOptions`): shown only while
/// the load type is "Merge". It lists the source's columns for the key with
/// the primary key first and ticked, unless the session names other key
/// columns; a key equal to the primary key is saved as none, so the session
/// follows the table's key. Away from "Merge" it saves no key, "_id" from
/// the key and no deletes, as the page shows none. The primary key is read
/// only once a merge needs it.
class TMergeController : public TDataConvertController {
public:
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;
    /// A merge needs key columns, among those the columns map takes; an
    /// incremental read cannot be a Replace.
    bool Validate() override;

    /// The session's current single source (for N-to-N, the current item).
    void SetSourceOptions(TSourceOptions* source) { source_ = source; }
    void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }
    /// A new source: its columns and primary key make the key list anew,
    /// now if a merge is chosen, else when one is.
    void SourceChanged();
    /// Shows or hides the merge group after the destination's load type.
    void LoadTypeChanged();

    /// `columns` with `first` (those of them it holds, in their order) ahead
    /// of the others, which keep their order.
    static std::vector<std::string> KeyListOrder(const std::vector<std::string>& columns,
                                                 const std::vector<std::string>& first);

    TMergeView& MergeView() const;

private:
    bool Merging() const;
    /// Fills the key list if the source changed since it was filled (or it
    /// never was).
    void EnsureKeys();
    std::string KeyNote() const;

    TSourceOptions* source_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
    std::vector<std::string> primaryKey_;
    bool keysFilled_ = false;
    bool sourceChanged_ = false;
};

}  // namespace stilbrook
