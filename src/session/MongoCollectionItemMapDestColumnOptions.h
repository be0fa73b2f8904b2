#pragma once

#include <string>
#include <utility>
#include <vector>

#include "session/FieldsMapStringTranslator.h"
#include "session/ItemMapDestColumnOptions.h"

namespace stilbrook {

/// The collection column of a tables-to-collections map: the collection of
/// each table ("CollectionMaps") and the field map text of each table
/// ("FieldsMaps").
class TMongoCollectionItemMapDestColumnOptions : public TItemMapDestColumnOptions {
public:
    using TItemMapDestColumnOptions::TItemMapDestColumnOptions;

    /// Whether the last accepted destination is a collection that does not exist yet.
    bool IsNew = false;
    /// table name -> field map text.
    std::vector<std::pair<std::string, std::string>> FieldsMaps;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    /// A new collection takes every column under its own name and its map is
    /// stored; an existing one gets the stored map of the table.
    void ApplyFieldMap(const std::string& itemName) override;
    std::string AcceptDestName(const std::string& name) override;

    /// The stored map text of a table, or nullptr.
    const std::string* FindFieldsMap(const std::string& itemName) const;
    void SetFieldsMap(const std::string& itemName, const std::string& mapText);

    static std::string FormatCollectionMaps(const std::vector<TItemMapItem>& items);
    /// Only the selected entries; raises on an entry of fewer than three parts.
    static std::vector<TItemMapItem> ParseCollectionMaps(const std::string& value);

private:
    void ApplyDefaultFieldMap(const std::string& itemName);

    TFieldsMapStringTranslator translator_;
};

}  // namespace stilbrook
