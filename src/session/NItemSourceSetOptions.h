#pragma once

#include <memory>
#include <string>

#include "session/SourceSetOptions.h"

namespace stilbrook {

class TSourceSetChoiceOptions;

/// A source of several chosen items of one type, converted one after the
/// other into as many targets ("SetTypeNToN") or into one ("SetTypeNTo1").
class TNItemSourceSetOptions : public TSourceSetOptions {
public:
    TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType,
                           const std::string& setType);
    ~TNItemSourceSetOptions() override;

    const std::string& SetType() const { return setType_; }
    TSourceSetChoiceOptions& Choice() const { return *choice_; }

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    /// Puts chosen item `index` into the source options and samples it.
    void ConfigItem(int index) override;
    int GetItemCount() const override;

private:
    std::string setType_;
    std::unique_ptr<TSourceSetChoiceOptions> choice_;
};

}  // namespace stilbrook
