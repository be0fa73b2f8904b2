#include "wizard/NTo1Wizard.h"

#include "session/ConvertSession.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceSetOptions.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/NItemSourceSetController.h"
#include "wizard/NItemSourceSetUIPackage.h"

namespace stilbrook {

void TNTo1Wizard::CreateSourcePages() {
    sourceSetPage_ = &AddPage(TypeOptions().SourceType, "SourceSet");
    sourceSetPage_->OnNext = [this] { SourceSetNext(); };
}

void TNTo1Wizard::FillSteps() {
    AddStep("Open Source", "Open Source Set");
    AddStep("Target", "Set Target");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void TNTo1Wizard::BindPages() {
    static_cast<TNItemSourceSetUIPackage&>(Package().Source()).Choice().Bind(sourceSetPage_->Controls());
    Package().Dest().Bind(DestPage().Controls());
    Package().FieldMap().Bind(DestPage().Controls());
    Package().Merge().Bind(DestPage().Controls());
    Package().Misc().Bind(SummaryPage().Controls());
    Package().RowsSelect().Bind(SummaryPage().Controls());
    Package().Preview().Bind(SummaryPage().Controls());
    Package().Verify().Bind(SummaryPage().Controls());
    Package().Workers().Bind(SummaryPage().Controls());
    Package().Execute().Bind(ConvertPage().Controls());
}

void TNTo1Wizard::PrepareSession() { Session().DestSet().DestOptions().InNTo1Run = true; }

void TNTo1Wizard::SourceSetNext() {
    auto& sourceSet = static_cast<TNItemSourceSetController&>(Configuration().Source());
    sourceSet.Choice().SaveAndNotify();
    if (!sourceSet.IsValid()) return;
    Session().SourceSet().ConfigItem(0);
    sourceSet.SaveAndNotify();
    TWizardPageList::Move(*sourceSetPage_, DestPage());
}

}  // namespace stilbrook
