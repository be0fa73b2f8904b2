#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"
#include "session/ItemMapItem.h"

namespace stilbrook {

class TDestSetOptions;
class TSourceSetOptions;

/// The destination column of the N-to-N map: where each source item goes and
/// how its columns map to fields. It works on the map's item list.
class TItemMapDestColumnOptions : public TDataConvertModel {
public:
    explicit TItemMapDestColumnOptions(std::vector<TItemMapItem>& items) : items_(items) {}

    void SaveTo(TIniFile& ini, const std::string& section) override {}
    void LoadFrom(const TIniFile& ini, const std::string& section) override {}
    bool Equals(const TDataConvertModel& other) const override { return true; }

    /// Applies the field map of source item `itemName` to the current options.
    virtual void ApplyFieldMap(const std::string& itemName) {}
    /// The destination name to use; may note whether the destination is new.
    virtual std::string AcceptDestName(const std::string& name) { return name; }
    virtual void AfterConvertOne() {}
    virtual std::string GetDestName(int index) const;

    void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }

protected:
    std::vector<TItemMapItem>& Items() { return items_; }
    const std::vector<TItemMapItem>& Items() const { return items_; }
    TSourceSetOptions& SourceSet() const;
    TDestSetOptions& DestSet() const;

private:
    std::vector<TItemMapItem>& items_;
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
};

}  // namespace stilbrook
