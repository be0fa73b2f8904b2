#include "session/TableItemMapSourceColumnOptions.h"

#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

void TTableItemMapSourceColumnOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    std::string value;
    for (const char* key : {"SelectedItems", "SelectedTables", "Tables"}) {
        value = ini.ReadString(section, key, "");
        if (!value.empty()) break;
    }
    SetItems(FromDelimitedText(value));
}

}  // namespace stilbrook
