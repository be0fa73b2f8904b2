#pragma once

#include <memory>
#include <string>

#include "session/SourceOptions.h"

namespace stilbrook {

class TDBReader;
class TSourceQueryOptions;

/// A source that reads the result of one SQL query; its item is named "Data".
class TQuerySourceOptions : public TSourceOptions {
public:
    TQuerySourceOptions();
    ~TQuerySourceOptions() override;

    TSourceQueryOptions& QueryOptions() { return *queryOptions_; }
    const TSourceQueryOptions& QueryOptions() const { return *queryOptions_; }

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    std::unique_ptr<TTableStruct> CreateTableStruct() const override;
    void CreateReader() override;
    void PrepareReader() override;
    void FillTableStruct() override;
    /// The query, cut to its first 80 characters + " ..." from 85 characters on.
    std::string GetItemDescription() const override;
    std::string RowsFromSql() const override;
    std::string SourceIdentity() const override;
    std::string GetItemName() const override { return ItemName; }
    void SetItemName(const std::string& name) override;
    /// The rejected rows of a query go to a file named after its collection.
    void SetTargetName(const std::string& name) override;

    /// The trimmed query without one trailing ";".
    std::string Statement() const;

private:
    std::unique_ptr<TSourceQueryOptions> queryOptions_;
    std::unique_ptr<TDBReader> dbReader_;
};

}  // namespace stilbrook
