#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// How a "Merge" load finds each row's document, and what a run reads and
/// carries over when the session is run again and again (a nightly job):
/// only the rows above the last run's mark of a rising column, and the
/// deletes of the source. The marks themselves live in the target, never in
/// the session file.
class TMergeOptions : public TDataConvertModel {
public:
    static constexpr int kDefaultMaxDeletePercent = 10;

    /// The source columns of the key, in key order; empty: the primary key.
    std::vector<std::string> KeyFields;
    /// "_id" is the key's value (true) or an ObjectId beside a unique index.
    bool IdFromKey = true;
    /// The rowversion, date or integer column that rises with every change;
    /// empty reads every row.
    std::string IncrementalColumn;
    /// For a date column: how far below the mark a run reads again.
    int IncrementalOverlapSeconds = 0;
    /// Documents whose key is gone from the source are deleted.
    bool SyncDeletes = false;
    /// More deletes than this share of the collection fail the item instead.
    int MaxDeletePercent = kDefaultMaxDeletePercent;

    /// Only what differs from the defaults is written.
    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Raises for a value that is not one of its key's.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;
};

}  // namespace stilbrook
