#include "wizard/NToNWizard.h"

#include "wizard/ConvertPage.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/DestSetController.h"
#include "wizard/FieldMapController.h"
#include "wizard/ItemMapController.h"
#include "wizard/MergeController.h"
#include "wizard/NItemSourceSetUIPackage.h"

namespace stilbrook {

void TNToNWizard::CreateExtraPages() {
    itemMapPage_ = &AddNamedPage("ItemMapDlg");
    itemMapPage_->OnNext = [this] { ItemMapNext(); };
    AddEmbedPage();
}

void TNToNWizard::FillSteps() {
    AddStep("Open Source", "Open Source Set");
    AddStep("Target", "Set Target Set");
    AddStep("Map", "Map Items");
    AddStep("Embed", "Embedded Tables");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void TNToNWizard::BindPages() {
    static_cast<TNItemSourceSetUIPackage&>(Package().Source()).Choice().Bind(SourceSetPage().Controls());
    Package().Dest().Bind(DestPage().Controls());
    Package().FieldMap().Bind(DestPage().Controls());
    Package().Merge().Bind(DestPage().Controls());
    Package().ItemMap().Bind(itemMapPage_->Controls());
    Package().RowsSelect().Bind(SummaryPage().Controls());
    Package().Misc().Bind(SummaryPage().Controls());
    Package().Preview().Bind(SummaryPage().Controls());
    Package().Verify().Bind(SummaryPage().Controls());
    Package().Workers().Bind(SummaryPage().Controls());
    Package().Embed().Bind(EmbedPage()->Controls());
    Package().Execute().Bind(ConvertPage().Controls());
}

void TNToNWizard::PrepareUI() { ConvertRun().SetViewCaption("View Last"); }

void TNToNWizard::TargetNext() {
    if (!Configuration().Dest().IsValid() || !Configuration().FieldMap().IsValid()) return;
    Configuration().FieldMap().SaveAndNotify();
    if (!Configuration().Merge().IsValid()) return;
    Configuration().Merge().SaveSessionOptions();
    TWizardPageList::Move(DestPage(), *itemMapPage_);
}

void TNToNWizard::ItemMapNext() {
    if (!Configuration().ItemMap().IsValid()) return;
    MoveOnToDocuments(*itemMapPage_);
}

}  // namespace stilbrook
