#pragma once

#include <memory>
#include <string>

#include "session/DestSetOptions.h"

namespace stilbrook {

class TDestSetContainOptions;

/// A destination of many items (collections of the target database); only
/// the container is stored, the items come from the item map.
class TNItemDestSetOptions : public TDestSetOptions {
public:
    TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType);
    ~TNItemDestSetOptions() override;

    TDestSetContainOptions& Container() const { return *container_; }
    std::string LoadSummary() const override;
    std::string GetLoadType() const override;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override;

    void SetActiveItem(const std::string& item) override;

private:
    std::unique_ptr<TDestSetContainOptions> container_;
};

}  // namespace stilbrook
