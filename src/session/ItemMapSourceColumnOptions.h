#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"
#include "session/ItemMapItem.h"

namespace stilbrook {

class TSourceSetOptions;

/// The source column of the N-to-N map: which source items are listed. It
/// works on the map's item list, which the map owns.
class TItemMapSourceColumnOptions : public TDataConvertModel {
public:
    explicit TItemMapSourceColumnOptions(std::vector<TItemMapItem>& items) : items_(items) {}

    bool IncludeAllSourceItems = true;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    /// Rebuilds the items: one selected item per name, to a new collection.
    void SetItems(const std::vector<std::string>& names);

protected:
    std::vector<TItemMapItem>& Items() { return items_; }

private:
    std::vector<TItemMapItem>& items_;
    TSourceSetOptions* sourceSet_ = nullptr;
};

}  // namespace stilbrook
