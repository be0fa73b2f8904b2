#include "session/NItemSourceSetOptions.h"

#include "platform/IniFile.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/SourceOptions.h"
#include "session/SourceSetChoiceOptions.h"

namespace stilbrook {

namespace {

const char* const kSetTypeNToN = "SetTypeNToN";
const char* const kSetTypeNTo1 = "SetTypeNTo1";

}  // namespace

TNItemSourceSetOptions::TNItemSourceSetOptions(TConvertSessionObjectFactory& factory,
                                               const std::string& itemType,
                                               const std::string& setType)
    : TSourceSetOptions(factory, itemType + "Set", itemType),
      setType_(setType),
      choice_(factory.NewSourceSetChoiceOptions(itemType)) {
    SourceOptions().SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveTo(TIniFile& ini, const std::string& section) {
    choice_->SaveTo(ini, section);
    SourceOptions().SaveTo(ini, section);
}

void TNItemSourceSetOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    choice_->LoadFrom(ini, section);
    // An N-to-1 file written before columns could be mapped holds no column
    // choice of its own: every table then gives all its columns.
    if (setType_ != kSetTypeNTo1 || ini.ValueExists(section, "MapColumns")) {
        SourceOptions().LoadFrom(ini, section);
    }
    std::string first = choice_->GetFirstItem();
    if (first.empty()) return;  // nothing chosen yet, so nothing to sample
    SourceOptions().SetItemName(first);
    SourceOptions().Refresh();
}

bool TNItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TNItemSourceSetOptions*>(&other);
    // The table the source options point at is the item a run configured
    // last, not a choice of the user's (loading points it at the first
    // chosen table): only the column choice is compared.
    return that != nullptr && choice_->Equals(*that->choice_) &&
           SourceOptions().TSourceOptions::Equals(that->SourceOptions());
}

std::string TNItemSourceSetOptions::GetDescription() const { return choice_->GetDescription(); }

void TNItemSourceSetOptions::ConfigItem(int index) {
    choice_->ConfigSourceOptions(SourceOptions(), index);
    if (setType_ != kSetTypeNToN) SourceOptions().ResetSelection();
    SourceOptions().Refresh();
}

int TNItemSourceSetOptions::GetItemCount() const { return choice_->GetItemCount(); }

}  // namespace stilbrook
