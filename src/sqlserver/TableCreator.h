#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "sqlserver/FieldInfo.h"

namespace stilbrook {

class TDBHelper;
class TSqlExecutor;
class TTableInfo;

/// Turns a table design of the create-table dialog into a CREATE TABLE
/// statement and its CREATE INDEX statements, runs them, and normalises and
/// checks the names the user types.
class TTableCreator : public TObject {
public:
    TTableCreator();
    ~TTableCreator() override;

    std::string CreateSql;
    std::vector<std::string> IndexSqls;
    std::vector<std::string> QuoteChars{"\"", "[", "]"};
    std::vector<std::string> BadChars{"(", ")", "'", "#", "$"};
    std::vector<std::string> SeparatorChars{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
    std::vector<std::string> WideParens{"\xEF\xBC\x88", "\xEF\xBC\x89"};
    std::vector<std::string> UsedNames;
    std::string DefaultType = "nvarchar(255)";
    std::vector<std::string> DataTypes;
    std::vector<std::string> TypeModes;
    std::vector<std::string> LargeTypes;

    virtual void BeforeRun() {}
    virtual void AfterRun() {}
    virtual std::unique_ptr<TDBHelper> CreateDialect() const;
    /// The qualified name of the design's table.
    virtual std::string GetTableName() const;
    virtual std::string GetColumnTypeText(const std::string& type) const { return type; }
    /// " DEFAULT '<default>' ", the default's quotes doubled.
    virtual std::string GetDefaultClause(const std::string& defaultText) const;
    virtual std::string GetAutoIncrementClause() const { return " IDENTITY"; }
    virtual std::string GetTextAfterTable() const { return {}; }
    virtual bool UsesIndexNamesAsGiven() const { return true; }
    virtual void FillDataTypes();
    virtual void FillLargeTypes() {}
    virtual void SetExecutor(TSqlExecutor* executor) { executor_ = executor; }
    virtual int MaxTableNameLength() const { return 255; }
    virtual int MaxNameLength() const { return 255; }
    virtual std::string AdjustName(const std::string& name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefaults() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }

    /// Prepares the dialect and the type lists; call once after creation.
    void Initialize();
    /// The design to create (not owned).
    void SetDesign(TTableInfo* design) { design_ = design; }
    void BuildSql();
    /// `CreateSql` + "\r\n" + the index statements, one per line.
    std::string GetSqlText() const;
    /// Builds and runs the statements; true when the table was created.
    bool Run();

    std::string NormalizeTableName(const std::string& name) const;
    std::string NormalizeFieldName(const std::string& name) const;
    /// Empty when the name is accepted, else the message for the dialog.
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;

protected:
    const TDBHelper& Dialect() const;
    const TTableInfo& Design() const;

private:
    void MarkRequiredColumns();
    std::string UniqueColumnName(const std::string& name);
    void LoadColumn(const std::string& name);
    std::string ColumnSql() const;
    void AddPrimaryKey(const std::string& keyColumns);
    void BuildIndexSqls();
    std::string IndexName(const std::string& name, std::vector<std::string>& used, std::minstd_rand& random) const;
    std::string Normalize(const std::string& name, bool field, int maxLength) const;
    std::string CheckName(const std::string& what, const std::string& name, int maxLength) const;

    TTableInfo* design_ = nullptr;
    TFieldInfo column_;
    TSqlExecutor* executor_ = nullptr;
    std::unique_ptr<TDBHelper> dialect_;
};

}  // namespace stilbrook
