/*
 * Implements a source set with a single item by passing saving, loading, comparison and
 * description on to the one object behind SourceOptions(). The item's settings go straight into
 * the section the caller names.
 */
#include "session/1ItemSourceSetOptions.h"

#include "session/SourceOptions.h"

namespace stilbrook {

T1ItemSourceSetOptions::T1ItemSourceSetOptions(TConvertSessionObjectFactory& factory,
                                               const std::string& sourceType)
    : TSourceSetOptions(factory, sourceType, sourceType) {}

void T1ItemSourceSetOptions::SaveTo(TIniFile& ini, const std::string& section) {
    SourceOptions().SaveTo(ini, section);
}

void T1ItemSourceSetOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    SourceOptions().LoadFrom(ini, section);
    // Must follow the load: refreshing first would work from the options held before.
    SourceOptions().Refresh();
}

bool T1ItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    // A model of another type gives null here and so counts as different.
    const auto* that = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
    return that != nullptr && SourceOptions().Equals(that->SourceOptions());
}

std::string T1ItemSourceSetOptions::GetDescription() const {
    // With only one item, its description serves for the whole set.
    return SourceOptions().GetItemDescription();
}

}  // namespace stilbrook
