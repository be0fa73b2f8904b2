#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace stilbrook {

class TDateFormatParser;

/// What is known of the source table or query of an item: its field names,
/// the data-access type and the database type of each field, and which
/// fields are selected, in order. The source options fill it; the log lists it.
class TTableStruct : public TObject {
public:
    using NameValueList = std::vector<std::pair<std::string, std::string>>;

    TTableStruct();
    ~TTableStruct() override;

    /// Forgets everything; the mode becomes "Replace".
    virtual void Clear();

    const std::string& DatabaseType() const { return databaseType_; }
    /// A new database type also means a new date parser (made on first use).
    void SetDatabaseType(const std::string& name);
    /// The date parser of the database type: its own variant, found by name
    /// through the database convert object factory, or the general parser
    /// when the type is empty.
    TDateFormatParser& DateParser();

    std::string SchemaName;
    std::string TableName;
    std::string Mode;
    /// Every field of the source, in source order.
    std::vector<std::string> FieldNames;
    /// field name -> type name of the database.
    NameValueList DbTypeByField;
    /// field name -> field type of the data-access layer ("ftString" ...).
    NameValueList FieldTypes;

    const std::vector<std::string>& Fields() const { return fields_; }
    /// The selected field names in output order.
    void SetFields(const std::vector<std::string>& names) { fields_ = names; }

    /// One "name=type" line per selected field, data-access types.
    std::vector<std::string> GetFieldTypeList() const;
    /// One "name=type" line per source field, database types.
    std::vector<std::string> GetDbTypeList() const;

protected:
    std::vector<std::string>& MutableFields() { return fields_; }

private:
    std::string databaseType_;
    std::unique_ptr<TDateFormatParser> dateParser_;
    std::vector<std::string> fields_;
};

}  // namespace stilbrook
