#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/SourceOptions.h"

namespace stilbrook {

class TDBHelper;
class TDBReader;
class TDBTableStruct;
class TSourceSchemaOptions;
class TSourceTableOptions;

/// A source that reads one table or view of the source database.
class TTableSourceOptions : public TSourceOptions {
public:
    TTableSourceOptions();
    ~TTableSourceOptions() override;

    bool LegacyFieldList = false;

    /// Also starts on the logon's schema.
    void SetServices(const TSessionServices& services) override;

    TSourceSchemaOptions& SchemaOptions() { return *schemaOptions_; }
    const TSourceSchemaOptions& SchemaOptions() const { return *schemaOptions_; }
    TSourceTableOptions& TableOptions() { return *tableOptions_; }
    const TSourceTableOptions& TableOptions() const { return *tableOptions_; }

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    std::unique_ptr<TTableStruct> CreateTableStruct() const override;
    /// The reader itself: its statement already selects the chosen columns
    /// in the chosen order, so a column window over it would pick wrong ones.
    TDataReader& DataReader() override;
    void CreateReader() override;
    void PrepareReader() override;
    void PrepareSampleReader() override;
    void FillTableStruct() override;
    std::vector<std::string> GetSelectedColumnNames() const override;
    bool SelectsByName() const override { return !LegacyFieldList; }
    std::string GetItemDescription() const override;
    std::string RowsFromSql() const override;
    std::string SourceIdentity() const override;
    std::vector<std::string> PrimaryKeyColumns() const override;
    bool PrimaryKeyClustered() const override;
    std::string GetItemName() const override;
    void SetItemName(const std::string& name) override;
    /// "select <quoted selected columns> from <quoted schema.table>".
    virtual std::string GetSelectSql() const;

    const std::string& Schema() const;
    /// Sets the schema of both the schema and the table options.
    void SetSchema(const std::string& schema);
    const std::string& Table() const;

private:
    std::string QualifiedTableName() const;
    void PrepareTableReader(const std::string& sql);
    void LoadLegacyFieldList(const TIniFile& ini, const std::string& section);
    const TDBHelper& Helper() const;

    std::unique_ptr<TSourceSchemaOptions> schemaOptions_;
    std::unique_ptr<TSourceTableOptions> tableOptions_;
    /// The source's quoting, made on first use.
    mutable std::unique_ptr<TDBHelper> helper_;
    std::unique_ptr<TDBReader> dbReader_;
};

}  // namespace stilbrook
