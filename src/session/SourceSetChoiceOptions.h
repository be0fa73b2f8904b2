#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"

namespace stilbrook {

class TSourceOptions;

/// Which items of a many-item source are converted, and how one of them is
/// put into the source options of the item being run.
class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    virtual std::string ItemNameToSourceName(const std::string& name) const { return name; }
    virtual std::string SourceNameToItemName(const std::string& name) const { return name; }
    virtual std::string GetFirstItem() const = 0;
    virtual int GetItemCount() const = 0;
    virtual void ConfigSourceOptions(TSourceOptions& sourceOptions, int index) = 0;
    /// Position of `name` among the chosen items; -1 when absent.
    virtual int IndexOfItem(const std::string& name) const = 0;
    virtual std::vector<std::string> GetItems() const = 0;
    virtual std::string DisplayName(const std::string& name) const { return name; }
    virtual void SetActive() {}
};

}  // namespace stilbrook
