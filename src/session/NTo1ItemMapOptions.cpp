#include "session/NTo1ItemMapOptions.h"

#include "platform/IniFile.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceOptions.h"
#include "session/SourceSetOptions.h"

namespace stilbrook {

void TNTo1ItemMapOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteBool(section, "IgnoreExtraColumns", IgnoreExtraColumns);
}

void TNTo1ItemMapOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    IgnoreExtraColumns = ini.ReadBool(section, "IgnoreExtraColumns", false);
}

bool TNTo1ItemMapOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TNTo1ItemMapOptions*>(&other);
    return that != nullptr && IgnoreExtraColumns == that->IgnoreExtraColumns;
}

void TNTo1ItemMapOptions::ConfigOne(int index) {
    // A run starts at item 0; the map is taken from the first table that
    // could be configured and laid on every later one.
    if (index == 0) fieldMap_.Reset();
    TDestOptions& dest = DestSet().DestOptions();
    dest.InNTo1Run = true;
    dest.IsFirstItem = index == 0;
    dest.IsLastItem = index == GetItemCount() - 1;
    SourceSet().ConfigItem(index);
    TSourceOptions& source = SourceSet().SourceOptions();
    if (!fieldMap_.Taken()) {
        // A table that could not be read (gone, no rights) has no columns to
        // make the map of: its item fails on its own and the next one counts.
        if (!source.AllColumns.empty()) fieldMap_.Take(source, dest);
        return;
    }
    fieldMap_.ApplyTo(source, dest, IgnoreExtraColumns);
}

}  // namespace stilbrook
