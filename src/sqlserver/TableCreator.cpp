#include "sqlserver/TableCreator.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "base/ConfigSettings.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/SqlExecutor.h"
#include "sqlserver/TableInfo.h"

namespace stilbrook {

namespace {

constexpr const char* kBuiltInDefaultType = "nvarchar(255)";

bool ContainsText(const std::vector<std::string>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameText(item, name); });
}

/// Letters, digits and "_@#$" only: such a name needs no quoting.
bool IsRegularIdentifier(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' || c == '$';
    });
}

}  // namespace

TTableCreator::TTableCreator() = default;
TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
    dialect_ = CreateDialect();
    FillDataTypes();
    FillLargeTypes();
    TypeModes = {LowerCase(kBuiltInDefaultType), LowerCase(dialect_->GetClobTypesText())};
}

std::unique_ptr<TDBHelper> TTableCreator::CreateDialect() const { return std::make_unique<TDBHelper>(); }

void TTableCreator::FillDataTypes() {
    std::string configured = TConfigSettings::Current().DefaultFieldType;
    DefaultType = configured.empty() ? kBuiltInDefaultType : configured;
}

const TDBHelper& TTableCreator::Dialect() const {
    if (!dialect_) throw EStilbrook("The table creator is not initialised.");
    return *dialect_;
}

const TTableInfo& TTableCreator::Design() const {
    if (design_ == nullptr) throw EStilbrook("No table design is set.");
    return *design_;
}

std::string TTableCreator::GetTableName() const {
    return Dialect().QualifiedName(Design().SchemaName, Design().TableName);
}

std::string TTableCreator::GetDefaultClause(const std::string& defaultText) const {
    return " DEFAULT '" + Dialect().QuoteString(defaultText) + "' ";
}

void TTableCreator::BuildSql() {
    MarkRequiredColumns();
    UsedNames.clear();
    CreateSql = "create table " + GetTableName() + " (" + "\r\n";
    std::string keyColumns;
    for (const auto& designName : Design().Columns) {
        LoadColumn(UniqueColumnName(designName));
        CreateSql += ColumnSql() + "," + "\r\n";
        if (column_.PrimaryKey) keyColumns += Dialect().QuoteName(column_.Name) + ",";
    }
    AddPrimaryKey(keyColumns);
    CreateSql += "\r\n)" + GetTextAfterTable();
    BuildIndexSqls();
}

void TTableCreator::MarkRequiredColumns() {
    // The design's own not-null choices stay; key columns and columns that
    // alone form a unique index are added to them.
    for (const auto& [name, mark] : design_->PrimaryKey.Entries()) {
        if (mark == TTableInfo::kMarked) design_->ColumnRequired.SetValue(name, TTableInfo::kMarked);
    }
    for (const auto& name : design_->UniqueColumns()) design_->ColumnRequired.SetValue(name, TTableInfo::kMarked);
}

std::string TTableCreator::UniqueColumnName(const std::string& designName) {
    std::string name = Utf8Left(designName, static_cast<std::size_t>(MaxNameLength()));
    if (ContainsText(UsedNames, name)) {
        if (Utf8Length(name) >= static_cast<std::size_t>(MaxNameLength())) {
            name = Utf8Left(name, static_cast<std::size_t>(MaxNameLength() - 2));
        }
        std::string candidate;
        for (int suffix = 2;; ++suffix) {
            candidate = name + "_" + std::to_string(suffix);
            if (!ContainsText(UsedNames, candidate)) break;
        }
        name = candidate;
    }
    UsedNames.push_back(name);
    return name;
}

void TTableCreator::LoadColumn(const std::string& name) {
    const TTableInfo& design = Design();
    column_.Name = name;
    column_.Type = design.ColumnTypes.Value(name);
    if (column_.Type.empty()) column_.Type = DefaultType;
    column_.NotNull = design.ColumnRequired.Value(name) == TTableInfo::kMarked;
    column_.PrimaryKey = design.PrimaryKey.Value(name) == TTableInfo::kMarked;
    column_.AutoIncrement = design.Identity.Value(name) == TTableInfo::kMarked;
    column_.Default = design.Defaults.Value(name);
}

std::string TTableCreator::ColumnSql() const {
    std::string sql = Dialect().QuoteName(column_.Name) + " " + GetColumnTypeText(column_.Type);
    if (!column_.Default.empty()) sql += GetDefaultClause(column_.Default);
    if (column_.NotNull) sql += " not null ";
    if (column_.AutoIncrement) sql += GetAutoIncrementClause();
    return sql;
}

void TTableCreator::AddPrimaryKey(const std::string& keyColumns) {
    if (!keyColumns.empty() && UpperCase(CreateSql).find("PRIMARY KEY") == std::string::npos) {
        std::string name = Utf8Left("pk_" + ReplaceAll(ReplaceAll(Design().TableName, " ", ""), "-", "_"),
                                    static_cast<std::size_t>(MaxNameLength()));
        if (!IsRegularIdentifier(name)) name = Dialect().QuoteName(name);
        CreateSql += "CONSTRAINT " + name + " PRIMARY KEY(" + keyColumns.substr(0, keyColumns.size() - 1) + ")";
        return;
    }
    CreateSql = Trim(CreateSql);
    if (!CreateSql.empty() && CreateSql.back() == ',') CreateSql.pop_back();
}

void TTableCreator::BuildIndexSqls() {
    IndexSqls.clear();
    std::vector<std::string> used;
    std::minstd_rand random{std::random_device{}()};
    const TTableInfo& design = Design();
    for (const auto& [index, columnText] : design.IndexColumns.Entries()) {
        std::vector<std::string> columns = Split(columnText, ',');
        bool hasKey = std::any_of(columns.begin(), columns.end(), [&](const std::string& column) {
            return design.PrimaryKey.Value(column) == TTableInfo::kMarked;
        });
        if (hasKey) continue;
        std::vector<std::string> quoted;
        for (const auto& column : columns) quoted.push_back(Dialect().QuoteName(column));
        bool unique = design.IndexKinds.Value(index) == TTableInfo::kUnique;
        std::string name = IndexName(index, used, random);
        IndexSqls.push_back(std::string("create ") + (unique ? "unique " : "") + "index " + name + " on " +
                            GetTableName() + " (" + Join(quoted, ",") + ")");
    }
}

std::string TTableCreator::IndexName(const std::string& index, std::vector<std::string>& used,
                                     std::minstd_rand& random) const {
    std::string name = ReplaceAll(Utf8Left(ReplaceAll(index, " ", ""), static_cast<std::size_t>(MaxNameLength())),
                                  ".", "_");
    while (Utf8Length(name) > 3 && ContainsText(used, name)) {
        name = Utf8Left(name, Utf8Length(name) - 3) + "_" + std::to_string(random() % 100);
    }
    used.push_back(name);
    return IsRegularIdentifier(name) ? name : Dialect().QuoteName(name);
}

std::string TTableCreator::GetSqlText() const {
    std::string text = CreateSql + "\r\n";
    for (const auto& sql : IndexSqls) text += sql + "\r\n";
    return text;
}

bool TTableCreator::Run() {
    if (executor_ == nullptr) throw EStilbrook("No statement executor is set.");
    BuildSql();
    BeforeRun();
    bool created = executor_->Execute(CreateSql);
    if (created) {
        for (const auto& sql : IndexSqls) executor_->Execute(sql);
    }
    AfterRun();
    return created;
}

}  // namespace stilbrook
