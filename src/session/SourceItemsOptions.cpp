#include "session/SourceItemsOptions.h"

#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"

namespace stilbrook {

void TSourceItemsOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "SelectedItems", ToDelimitedText(SelectedItems));
}

void TSourceItemsOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    for (const char* key : {"SelectedItems", "Tables", "Collections"}) {
        std::string value = ini.ReadString(section, key, "");
        if (!value.empty()) {
            SelectedItems = FromDelimitedText(value);
            return;
        }
    }
    SelectedItems = ParseTableMaps(ini.ReadString(section, "TableMaps", ""));
}

bool TSourceItemsOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TSourceItemsOptions*>(&other);
    return that != nullptr && SelectedItems == that->SelectedItems;
}

std::vector<std::string> TSourceItemsOptions::ParseTableMaps(const std::string& value) {
    std::string text = value.find(';') == std::string::npos ? ReplaceAll(value, "#", ";") : value;
    std::vector<std::string> names;
    for (const auto& entry : Split(text, '|')) {
        auto parts = Split(entry, ';');
        if (parts.size() >= 2 && TBoolText::Parse(parts[0])) names.push_back(parts[1]);
    }
    return names;
}

}  // namespace stilbrook
