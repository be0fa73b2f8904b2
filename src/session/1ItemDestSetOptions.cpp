/*
 * Implements a destination set that consists of a single item by handing saving, loading,
 * comparison and description to the one object behind DestOptions(). That object uses the caller's
 * section directly, with no section per item.
 */
#include "session/1ItemDestSetOptions.h"

#include "session/DestOptions.h"

namespace stilbrook {

T1ItemDestSetOptions::T1ItemDestSetOptions(TConvertSessionObjectFactory& factory,
                                           const std::string& destType)
    : TDestSetOptions(factory, destType, destType) {}

void T1ItemDestSetOptions::SaveTo(TIniFile& ini, const std::string& section) {
    DestOptions().SaveTo(ini, section);
}

void T1ItemDestSetOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    DestOptions().LoadFrom(ini, section);
    // Refresh comes after loading so that it works with the loaded options, not the previous ones.
    DestOptions().Refresh();
}

bool T1ItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    // The pointer form of dynamic_cast yields null for another kind of model, which then compares
    // as unequal instead of throwing.
    const auto* that = dynamic_cast<const T1ItemDestSetOptions*>(&other);
    return that != nullptr && DestOptions().Equals(that->DestOptions());
}

std::string T1ItemDestSetOptions::GetDescription() const { return DestOptions().GetDescription(); }

}  // namespace stilbrook
