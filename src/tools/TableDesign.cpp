#include "tools/TableDesign.h"

#include <algorithm>

#include "platform/TextUtil.h"
#include "sqlserver/TableCreator.h"
#include "sqlserver/TableInfo.h"
#include "tools/UniqueColumnNames.h"

namespace stilbrook {

namespace {

const char* Flag(bool on) { return on ? TTableInfo::kMarked : "0"; }

bool Marked(const std::string& value) { return value == TTableInfo::kMarked || SameText(value, "true"); }

/// "a, b ,c" -> "a,b,c": the creator quotes each column as it stands.
std::string TrimmedColumnList(const std::string& text) {
    std::vector<std::string> columns;
    for (const std::string& column : Split(text, ',')) columns.push_back(Trim(column));
    return Join(columns, ",");
}

TTableDesignColumn NewColumn(const TTableCreator& creator, TUniqueColumnNames& names, const std::string& name,
                             const std::string& type) {
    TTableDesignColumn column;
    column.Name = names.Add(creator.NormalizeFieldName(name));
    column.Type = type.empty() ? creator.DefaultType : type;
    column.DetectedType = column.Type;
    return column;
}

}  // namespace

TTableDesign TTableDesign::FromColumns(const TTableCreator& creator,
                                       const std::vector<std::pair<std::string, std::string>>& columns) {
    TTableDesign design;
    TUniqueColumnNames names(creator.MaxNameLength());
    for (const auto& [name, type] : columns) design.Columns.push_back(NewColumn(creator, names, name, type));
    return design;
}

TTableDesign TTableDesign::FromTableInfo(const TTableCreator& creator, const TTableInfo& info) {
    TTableDesign design;
    design.Schema = info.SchemaName;
    design.TableName = creator.NormalizeTableName(info.TableName);
    TUniqueColumnNames names(creator.MaxNameLength());
    for (const std::string& name : info.Columns) {
        TTableDesignColumn column = NewColumn(creator, names, name, info.ColumnTypes.Value(name));
        column.Default = info.Defaults.Value(name);
        column.NotNull = Marked(info.ColumnRequired.Value(name));
        column.PrimaryKey = Marked(info.PrimaryKey.Value(name));
        column.AutoIncrement = Marked(info.Identity.Value(name));
        design.Columns.push_back(std::move(column));
    }
    for (const auto& [index, columns] : info.IndexColumns.Entries()) {
        design.Indexes.push_back({index, columns, info.IndexKinds.Value(index)});
    }
    return design;
}

std::unique_ptr<TTableInfo> TTableDesign::ToTableInfo() const {
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = Trim(Schema);
    info->TableName = Trim(TableName);
    for (const TTableDesignColumn& column : Columns) {
        const std::string name = Trim(column.Name);
        info->Columns.push_back(name);
        info->ColumnTypes.SetValue(name, Trim(column.Type));
        info->ColumnRequired.SetValue(name, Flag(column.NotNull));
        info->PrimaryKey.SetValue(name, Flag(column.PrimaryKey));
        info->Identity.SetValue(name, Flag(column.AutoIncrement));
        info->Defaults.SetValue(name, Trim(column.Default));
    }
    for (const TTableDesignIndex& index : Indexes) {
        const std::string name = Trim(index.Name);
        info->IndexColumns.SetValue(name, TrimmedColumnList(index.Columns));
        info->IndexKinds.SetValue(name, Trim(index.Kind));
    }
    return info;
}

std::string TTableDesign::ModeType(const TTableCreator& creator, const std::string& mode) {
    if (mode == kAutoDetect) return {};
    auto offered = [&](const std::string& type) {
        return std::find_if(creator.DataTypes.begin(), creator.DataTypes.end(),
                            [&](const std::string& item) { return SameText(item, type); });
    };
    if (auto found = offered(Trim(mode)); found != creator.DataTypes.end()) return *found;
    // A mode naming a family of types ("[n]text, [n]varchar(max)") stands
    // for the one it names last that the creator offers: never for its
    // literal text, which no server takes as a column type.
    std::vector<std::string> parts = Split(mode, ',');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const std::string type = ReplaceAll(ReplaceAll(Trim(*part), "[", ""), "]", "");
        if (auto found = offered(type); found != creator.DataTypes.end()) return *found;
    }
    return Trim(mode);
}

void TTableDesign::ApplyTypeMode(const TTableCreator& creator, const std::string& mode) {
    const std::string type = ModeType(creator, mode);
    for (TTableDesignColumn& column : Columns) {
        if (!type.empty()) {
            column.Type = type;
        } else if (!column.DetectedType.empty()) {
            column.Type = column.DetectedType;
        }
    }
}

}  // namespace stilbrook
