/*
 * Stores one flag in the session's ini section and fills the item list that it holds by reference.
 */
#include "session/ItemMapSourceColumnOptions.h"

#include "platform/IniFile.h"

namespace stilbrook {

void TItemMapSourceColumnOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteBool(section, "IncludeAllSourceItems", IncludeAllSourceItems);
}

void TItemMapSourceColumnOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    IncludeAllSourceItems = ini.ReadBool(section, "IncludeAllSourceItems", true);
}

bool TItemMapSourceColumnOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TItemMapSourceColumnOptions*>(&other);
    // The items are not compared: two columns with different lists can be equal.
    return that != nullptr && IncludeAllSourceItems == that->IncludeAllSourceItems;
}

void TItemMapSourceColumnOptions::SetItems(const std::vector<std::string>& names) {
    // The list belongs to the map, so earlier selections and destination names are gone for its
    // other users too.
    items_.clear();
    for (const auto& name : names) items_.push_back({true, name, TItemMapItem::kToBeCreated});
}

}  // namespace stilbrook
