#pragma once

#include "session/ItemMapOptions.h"

namespace stilbrook {

/// The map of a one-item session: nothing to configure, nothing stored.
class T1To1ItemMapOptions : public TItemMapOptions {
public:
    void SaveTo(TIniFile& ini, const std::string& section) override {}
    void LoadFrom(const TIniFile& ini, const std::string& section) override {}
    bool Equals(const TDataConvertModel& other) const override { return true; }
    void ConfigOne(int index) override {}
};

}  // namespace stilbrook
