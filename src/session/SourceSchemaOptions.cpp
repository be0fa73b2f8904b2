#include "session/SourceSchemaOptions.h"

#include "platform/IniFile.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {

void TSourceSchemaOptions::SetServices(const TSessionServices& services) {
    TDataConvertModel::SetServices(services);
    // A new model starts on the schema the logon is in.
    if (!Schema.empty()) return;
    TDBDictionary& dictionary = Services().Database().Dictionary();
    Schema = dictionary.CurrentSchema().empty() ? dictionary.GetDefaultSchema()
                                                : dictionary.CurrentSchema();
}

void TSourceSchemaOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "SourceSchema", Schema);
    ini.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    Schema = ini.ReadString(section, "SourceSchema", "");
    if (Schema.empty()) Schema = ini.ReadString(section, "Schema", "");
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    ReadTables();
}

bool TSourceSchemaOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TSourceSchemaOptions*>(&other);
    return that != nullptr && Schema == that->Schema && ShowViews == that->ShowViews;
}

void TSourceSchemaOptions::ReadTables() {
    TDBDictionary& dictionary = Services().Database().Dictionary();
    Tables = dictionary.GetTables(Schema);
    if (!ShowViews) return;
    auto views = dictionary.GetViews(Schema);
    Tables.insert(Tables.end(), views.begin(), views.end());
}

}  // namespace stilbrook
