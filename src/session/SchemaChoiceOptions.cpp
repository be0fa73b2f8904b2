#include "session/SchemaChoiceOptions.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "session/SourceItemsOptions.h"
#include "session/SourceSchemaOptions.h"
#include "session/TableSourceOptions.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {

TSchemaChoiceOptions::TSchemaChoiceOptions()
    : schemaOptions_(std::make_unique<TSourceSchemaOptions>()),
      itemsOptions_(std::make_unique<TSourceItemsOptions>()) {}

TSchemaChoiceOptions::~TSchemaChoiceOptions() = default;

void TSchemaChoiceOptions::SetServices(const TSessionServices& services) {
    TSourceSetChoiceOptions::SetServices(services);
    schemaOptions_->SetServices(services);
}

void TSchemaChoiceOptions::SaveTo(TIniFile& ini, const std::string& section) {
    schemaOptions_->SaveTo(ini, section);
    itemsOptions_->SaveTo(ini, section);
}

void TSchemaChoiceOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    schemaOptions_->LoadFrom(ini, section);
    itemsOptions_->LoadFrom(ini, section);
}

bool TSchemaChoiceOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TSchemaChoiceOptions*>(&other);
    return that != nullptr && schemaOptions_->Equals(*that->schemaOptions_) &&
           itemsOptions_->Equals(*that->itemsOptions_);
}

std::string TSchemaChoiceOptions::GetDescription() const {
    if (!schemaOptions_->Schema.empty()) return schemaOptions_->Schema;
    return Services().Database().Connection().DatabaseName();
}

std::string TSchemaChoiceOptions::GetFirstItem() const {
    const auto& items = itemsOptions_->SelectedItems;
    return items.empty() ? std::string() : items.front();
}

int TSchemaChoiceOptions::GetItemCount() const {
    return static_cast<int>(itemsOptions_->SelectedItems.size());
}

void TSchemaChoiceOptions::ConfigSourceOptions(TSourceOptions& sourceOptions, int index) {
    const auto& items = itemsOptions_->SelectedItems;
    if (index < 0 || index >= static_cast<int>(items.size())) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    auto& tableSource = dynamic_cast<TTableSourceOptions&>(sourceOptions);
    tableSource.SetSchema(schemaOptions_->Schema);
    tableSource.SetItemName(items[static_cast<std::size_t>(index)]);
}

int TSchemaChoiceOptions::IndexOfItem(const std::string& name) const {
    const auto& items = itemsOptions_->SelectedItems;
    auto found = std::find(items.begin(), items.end(), name);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

std::vector<std::string> TSchemaChoiceOptions::GetItems() const {
    return itemsOptions_->SelectedItems;
}

}  // namespace stilbrook
