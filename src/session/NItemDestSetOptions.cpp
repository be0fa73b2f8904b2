#include "session/NItemDestSetOptions.h"

#include "session/ConvertSessionObjectFactory.h"
#include "session/DestOptions.h"
#include "session/DestSetContainOptions.h"

namespace stilbrook {

TNItemDestSetOptions::TNItemDestSetOptions(TConvertSessionObjectFactory& factory,
                                           const std::string& itemType)
    : TDestSetOptions(factory, itemType + "Set", itemType),
      container_(factory.NewDestSetContainOptions(itemType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveTo(TIniFile& ini, const std::string& section) {
    container_->SaveTo(ini, section);
}

void TNItemDestSetOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    container_->LoadFrom(ini, section);
}

bool TNItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TNItemDestSetOptions*>(&other);
    return that != nullptr && container_->Equals(*that->container_);
}

void TNItemDestSetOptions::Refresh() { container_->Refresh(); }

std::string TNItemDestSetOptions::GetDescription() const { return container_->GetDescription(); }

std::string TNItemDestSetOptions::LoadSummary() const { return container_->LoadSummary(); }

std::string TNItemDestSetOptions::GetLoadType() const { return container_->GetLoadType(); }

void TNItemDestSetOptions::SetActiveItem(const std::string& item) {
    container_->ConfigDestOptions(DestOptions(), item);
    DestOptions().Refresh();
}

}  // namespace stilbrook
