#include "wizard/1To1Wizard.h"

#include "wizard/1ItemSourceSetController.h"
#include "wizard/ConvertPage.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/IncrementalController.h"
#include "wizard/SourceController.h"
#include "controls/ButtonControl.h"
#include "controls/FormControls.h"

namespace stilbrook {

void T1To1Wizard::CreateSourcePages() {
    sourcePage_ = &AddPage(TypeOptions().SourceType, "Source");
    sourcePage_->OnNext = [this] { SourceNext(); };
    // The first page has nowhere to go back to.
    if (auto* back = sourcePage_->Controls().Optional<TButtonControl>("btnBack")) back->SetVisible(false);
}

void T1To1Wizard::CreateExtraPages() {
    if (TypeOptions().SourceType == "Table") AddEmbedPage();
}

void T1To1Wizard::FillSteps() {
    AddStep("Source", "Open Source");
    AddStep("Target", "Set Target");
    if (EmbedPage() != nullptr) AddStep("Embed", "Embedded Tables");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void T1To1Wizard::BindPages() {
    Package().Source().Bind(sourcePage_->Controls());
    Package().Incremental().Bind(sourcePage_->Controls());
    Package().Dest().Bind(DestPage().Controls());
    Package().FieldMap().Bind(DestPage().Controls());
    Package().Merge().Bind(DestPage().Controls());
    Package().RowsSelect().Bind(SummaryPage().Controls());
    Package().Misc().Bind(SummaryPage().Controls());
    Package().Preview().Bind(SummaryPage().Controls());
    Package().Verify().Bind(SummaryPage().Controls());
    Package().Workers().Bind(SummaryPage().Controls());
    if (EmbedPage() != nullptr) Package().Embed().Bind(EmbedPage()->Controls());
    Package().Execute().Bind(ConvertPage().Controls());
}

void T1To1Wizard::SourceNext() {
    if (!Configuration().Source().IsValid()) return;
    static_cast<T1ItemSourceSetController&>(Configuration().Source()).Source().Commit();
    // The query's columns are known now, and with them the rising ones.
    if (!Configuration().Incremental().IsValid()) return;
    TWizardPageList::Move(*sourcePage_, DestPage());
}

}  // namespace stilbrook
