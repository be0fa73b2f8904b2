#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/SourceSetChoiceOptions.h"

namespace stilbrook {

class TSourceItemsOptions;
class TSourceSchemaOptions;

/// The choice of tables of one schema for a many-item source.
class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
public:
    TSchemaChoiceOptions();
    void SetServices(const TSessionServices& services) override;
    ~TSchemaChoiceOptions() override;

    TSourceSchemaOptions& SchemaOptions() { return *schemaOptions_; }
    const TSourceSchemaOptions& SchemaOptions() const { return *schemaOptions_; }
    TSourceItemsOptions& ItemsOptions() { return *itemsOptions_; }
    const TSourceItemsOptions& ItemsOptions() const { return *itemsOptions_; }

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    /// The schema, or the database name when the schema is empty.
    std::string GetDescription() const override;

    std::string GetFirstItem() const override;
    int GetItemCount() const override;
    /// Points a table source at the schema and at the chosen item `index`.
    void ConfigSourceOptions(TSourceOptions& sourceOptions, int index) override;
    int IndexOfItem(const std::string& name) const override;
    std::vector<std::string> GetItems() const override;

private:
    std::unique_ptr<TSourceSchemaOptions> schemaOptions_;
    std::unique_ptr<TSourceItemsOptions> itemsOptions_;
};

}  // namespace stilbrook
