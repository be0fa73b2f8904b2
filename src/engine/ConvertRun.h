#pragma once

#include <string>
#include <vector>

namespace stilbrook {

struct TConvertPlan;

/// A conversion as the executor runs it: a number of items, each configured
/// in turn into a plan the engine runs, named for the report, and told when
/// it is done.
class TConvertRun {
public:
    virtual ~TConvertRun() = default;

    virtual int GetItemCount() const = 0;
    /// Configures item `index` and fills `plan` for it. When it raises, the
    /// plan still holds the item's place in a one-target run (the executor
    /// settles that target by it).
    virtual void ConfigItem(int index, TConvertPlan& plan) = 0;
    /// Whether the item configured last is to be converted at all.
    virtual bool CanConvertCurrentItem() const = 0;
    /// After the item converted.
    virtual void AfterConvertOne(int index) = 0;
    /// Names of the item configured last, for the report.
    virtual std::string GetSourceItemName() const = 0;
    virtual std::string GetDestItemName() const = 0;
    /// What the current item does to its target ("Append", "Replace",
    /// "Merge"); empty when the target has no load type.
    virtual std::string GetLoadType() const { return {}; }
    /// The items the run converted without failure.
    virtual void SetSucceededItems(const std::vector<std::string>& items) = 0;
    /// The noun for the run's items in the summary ("tables", "files", "collections").
    virtual std::string ItemNoun() const = 0;
    /// The extension of the file `SaveForDiagnosis` writes.
    virtual std::string DiagnosisFileExtension() const = 0;
    /// Writes what the run was configured with to `path`, for the debug log.
    virtual void SaveForDiagnosis(const std::string& path) = 0;
};

}  // namespace stilbrook
