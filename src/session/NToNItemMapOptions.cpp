#include "session/NToNItemMapOptions.h"

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/ItemMapDestColumnOptions.h"
#include "session/ItemMapSourceColumnOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/SourceSetChoiceOptions.h"

namespace stilbrook {

TNToNItemMapOptions::TNToNItemMapOptions(TConvertSessionObjectFactory& factory,
                                         const std::string& sourceItemType,
                                         const std::string& destItemType)
    : sourceColumns_(factory.NewItemMapSourceColumnOptions(sourceItemType, Items)),
      destColumns_(factory.NewItemMapDestColumnOptions(destItemType, Items)) {}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SaveTo(TIniFile& ini, const std::string& section) {
    sourceColumns_->SaveTo(ini, section);
    destColumns_->SaveTo(ini, section);
}

void TNToNItemMapOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    sourceColumns_->LoadFrom(ini, section);
    destColumns_->LoadFrom(ini, section);
}

bool TNToNItemMapOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TNToNItemMapOptions*>(&other);
    return that != nullptr && Items == that->Items && destColumns_->Equals(*that->destColumns_);
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    TItemMapOptions::SetSourceSet(sourceSet);
    sourceColumns_->SetSourceSet(sourceSet);
    destColumns_->SetSourceSet(sourceSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
    TItemMapOptions::SetDestSet(destSet);
    destColumns_->SetDestSet(destSet);
}

int TNToNItemMapOptions::GetItemCount() const {
    int count = 0;
    for (const auto& item : Items) count += item.Selected ? 1 : 0;
    return count;
}

std::size_t TNToNItemMapOptions::GetOriginIndex(int index) const {
    int seen = -1;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Selected && ++seen == index) return i;
    }
    throw EStilbrook("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(index) + ")");
}

void TNToNItemMapOptions::ConfigOne(int index) {
    std::size_t origin = GetOriginIndex(index);
    std::string source = Items[origin].SourceName;
    std::string dest = destColumns_->GetDestName(static_cast<int>(origin));

    auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(SourceSet());
    sourceSet.ConfigItem(sourceSet.Choice().IndexOfItem(source));

    if (SameText(dest, TItemMapItem::kToBeCreated)) dest = source;
    try {
        dest = destColumns_->AcceptDestName(dest);
    } catch (const std::exception& error) {
        TLog::GetLogger().Error(error.what());
    }
    DestSet().SetActiveItem(dest);
    DestSet().DestOptions().InNToNRun = true;
    destColumns_->ApplyFieldMap(source);
}

void TNToNItemMapOptions::AfterConvertOne(int index) { destColumns_->AfterConvertOne(); }

}  // namespace stilbrook
