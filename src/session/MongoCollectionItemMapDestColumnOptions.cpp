#include "session/MongoCollectionItemMapDestColumnOptions.h"

#include "mongo/FieldPaths.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"
#include "session/DestOptions.h"
#include "session/DestSetContainOptions.h"
#include "session/NItemDestSetOptions.h"
#include "session/SourceOptions.h"
#include "session/SourceSetOptions.h"

namespace stilbrook {

std::string TMongoCollectionItemMapDestColumnOptions::FormatCollectionMaps(
    const std::vector<TItemMapItem>& items) {
    std::vector<std::string> entries;
    for (const auto& item : items) {
        entries.push_back(TBoolText::Format(item.Selected) + ";" + item.SourceName + ";" +
                          item.DestName);
    }
    return Join(entries, "|");
}

std::vector<TItemMapItem> TMongoCollectionItemMapDestColumnOptions::ParseCollectionMaps(
    const std::string& value) {
    std::vector<TItemMapItem> items;
    for (const auto& entry : Split(value, '|')) {
        auto parts = Split(entry, ';');
        if (parts.size() < 3) {
            throw EListError("List index out of bounds (" + std::to_string(parts.size()) + ")");
        }
        bool selected = false;
        TBoolText::TryParse(parts[0], selected);
        if (selected) items.push_back({true, parts[1], parts[2]});
    }
    return items;
}

void TMongoCollectionItemMapDestColumnOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "CollectionMaps", FormatCollectionMaps(Items()));
    std::vector<std::string> pairs;
    for (const auto& [table, mapText] : FieldsMaps) pairs.push_back(table + "=" + mapText);
    ini.WriteString(section, "FieldsMaps", ToDelimitedText(pairs));
}

void TMongoCollectionItemMapDestColumnOptions::LoadFrom(const TIniFile& ini,
                                                        const std::string& section) {
    std::string maps = ini.ReadString(section, "CollectionMaps", "");
    if (!maps.empty()) Items() = ParseCollectionMaps(maps);
    FieldsMaps.clear();
    std::string value = ReplaceAll(ini.ReadString(section, "FieldsMaps", ""), "\"", "");
    for (const auto& pair : Split(value, ',')) {
        auto equals = pair.find('=');
        if (equals == std::string::npos) {
            FieldsMaps.emplace_back(pair, "");
        } else {
            FieldsMaps.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
    }
    // A map that would drop a column is refused before anything runs.
    for (const auto& [table, mapText] : FieldsMaps) {
        TFieldPaths::CheckMap(TFieldsMapStringTranslator::IncludedFields(mapText), "table " + table);
    }
}

bool TMongoCollectionItemMapDestColumnOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TMongoCollectionItemMapDestColumnOptions*>(&other);
    return that != nullptr && FieldsMaps == that->FieldsMaps;
}

std::string TMongoCollectionItemMapDestColumnOptions::AcceptDestName(const std::string& name) {
    auto& destSet = dynamic_cast<TNItemDestSetOptions&>(DestSet());
    destSet.Container().Refresh();
    IsNew = destSet.Container().IsNewItem(name);
    return name;
}

void TMongoCollectionItemMapDestColumnOptions::ApplyFieldMap(const std::string& itemName) {
    const std::string* mapText = FindFieldsMap(itemName);
    // A table without a stored map (a new collection left as proposed, or a
    // collection chosen outside the wizard's field map page) gets the
    // default map, so that its field list matches its columns.
    if (mapText == nullptr || mapText->empty()) {
        ApplyDefaultFieldMap(itemName);
        return;
    }
    translator_.SourceOptions = &SourceSet().SourceOptions();
    translator_.DestOptions = &DestSet().DestOptions();
    translator_.Read(*mapText);
}

void TMongoCollectionItemMapDestColumnOptions::ApplyDefaultFieldMap(const std::string& itemName) {
    TSourceOptions& source = SourceSet().SourceOptions();
    TDestOptions& dest = DestSet().DestOptions();
    source.SelectAllColumns();
    dest.FieldNames = source.AllColumns;
    translator_.SourceOptions = &source;
    translator_.DestOptions = &dest;
    SetFieldsMap(itemName, translator_.Write());
}

const std::string* TMongoCollectionItemMapDestColumnOptions::FindFieldsMap(
    const std::string& itemName) const {
    for (const auto& [table, mapText] : FieldsMaps) {
        if (table == itemName) return &mapText;
    }
    return nullptr;
}

void TMongoCollectionItemMapDestColumnOptions::SetFieldsMap(const std::string& itemName,
                                                           const std::string& mapText) {
    for (auto& [table, text] : FieldsMaps) {
        if (table == itemName) {
            text = mapText;
            return;
        }
    }
    FieldsMaps.emplace_back(itemName, mapText);
}

}  // namespace stilbrook
