#include "wizard/ConvertWizard.h"

#include "base/RttiUtil.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/ConvertSession.h"
#include "wizard/ConvertPage.h"
#include "wizard/ConvertSessionExecuteController.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/DocumentPreviewController.h"
#include "wizard/DestSetController.h"
#include "wizard/EmbedController.h"
#include "wizard/FieldMapController.h"
#include "wizard/SourceSetController.h"
#include "wizard/ItemMapController.h"
#include "wizard/MergeController.h"
#include "wizard/VerifyController.h"
#include "wizard/WorkersController.h"
#include "controls/FormControls.h"
#include "controls/TextControl.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TConvertWizard::TConvertWizard(const TConvertTypeOptions& options, TSessionManager& sessionManager)
    : options_(options), sessionManager_(sessionManager) {}

TConvertWizard::~TConvertWizard() = default;

void TConvertWizard::Create() {
    CreateSourcePages();
    const bool sets = TConvertTypeOptions::IsSetType(options_.SourceType) &&
                      TConvertTypeOptions::IsSetType(options_.DestType);
    destPage_ = &AddPage(options_.DestType, sets ? "DestSet" : "Dest");
    CreateExtraPages();
    summaryPage_ = &AddPage(options_.DestType, "Summary");
    convertPage_ = &AddPage(options_.SourceType, "Convert");
    convertRun_ = dynamic_cast<TConvertPage*>(convertPage_);
    if (convertRun_ == nullptr) throw EStilbrook("The convert page of " + options_.ConvertType + " cannot run it.");
    destPage_->OnNext = [this] { TargetNext(); };
    summaryPage_->OnNext = [this] { SummaryNext(); };
    SetConvertPageHandlers();

    const TWizardPartFactory parts = TWizardPartFactory::Current();
    package_ = parts.NewConvertUIPackage(options_);
    BindPages();
    PrepareUI();
    session_ = TConvertGlobalStore::SessionObjectFactory().Get().NewSession(options_);
    PrepareSession();
    configuration_ = std::make_unique<TConvertSessionViewConfiguration>(*session_, *package_, sessionManager_);
    configuration_->Execute().SetPump(convertRun_->Pump());
    configuration_->Preview().SetPump(convertRun_->Pump());
    configuration_->Embed().Preview().SetPump(convertRun_->Pump());
    configuration_->Embed().Preview().OnPrepare = [this] { configuration_->SaveAll(); };
    // The preview reads what the run would: the session as the pages show
    // it, which the summary then describes too.
    configuration_->Preview().OnPrepare = [this] {
        configuration_->SaveAll();
        ShowSummary();
    };
    // The summary says at once what the boxes now ask of the runs.
    configuration_->Verify().OnChange = [this](const void*) { ShowSummary(); };
    configuration_->Workers().OnChange = [this](const void*) { ShowSummary(); };
    FillSteps();
    pages_.ApplySteps(steps_);
}

void TConvertWizard::SetConvertPageHandlers() {
    convertRun_->OnStop = [this] { configuration_->Stop(); };
    convertRun_->OnSaveSession = [this] { configuration_->SaveSession(); };
    convertRun_->OnQueryClose = [this] { return configuration_->QueryClose(); };
    convertRun_->OnView = [this] { configuration_->View(); };
}

TWizardPage& TConvertWizard::AddPage(const std::string& itemType, const std::string& role) {
    const TWizardPartFactory parts = TWizardPartFactory::Current();
    return pages_.Add(parts.NewWizardDialog(itemType, role));
}

void TConvertWizard::AddEmbedPage() {
    embedPage_ = &AddNamedPage("EmbedDlg");
    embedPage_->OnNext = [this] { EmbedNext(); };
}

void TConvertWizard::MoveOnToDocuments(TWizardPage& from) {
    if (embedPage_ == nullptr) {
        ShowSummary();
        TWizardPageList::Move(from, *summaryPage_);
        PreviewDocuments();
        return;
    }
    TWizardPageList::Move(from, *embedPage_);
    // The page reads the collections and tables the pages before it chose.
    configuration_->SaveAll();
    configuration_->Embed().Enter();
}

void TConvertWizard::EmbedNext() {
    if (!configuration_->Embed().IsValid()) return;
    configuration_->Embed().SaveSessionOptions();
    ShowSummary();
    TWizardPageList::Move(*embedPage_, *summaryPage_);
    PreviewDocuments();
}

TWizardPage& TConvertWizard::AddNamedPage(const std::string& className) {
    return pages_.Add(TRttiUtil::CreateAs<TWizardPage>(TRttiUtil::QualifiedName(className), "TWizardDlg"));
}

void TConvertWizard::Show() { pages_[0].ShowPage(); }

void TConvertWizard::Execute() {
    Show();
    pages_[0].WaitUntilClosed();
}

void TConvertWizard::ChooseSourceTable(const std::string& table) {
    if (table.empty()) return;
    static_cast<TSourceSetController&>(configuration_->Source()).ChooseTable(table);
}

void TConvertWizard::LoadSession(const std::string& fileName) {
    TLog::GetLogger().Info("Load session file: " + fileName);
    configuration_->LoadFile(fileName);
    ShowLoaded();
}

void TConvertWizard::ExecuteLoaded(const std::string& fileName) {
    LoadSession(fileName);
    // Closing any page closes the first one too, which ends the wait.
    pages_[0].WaitUntilClosed();
}

void TConvertWizard::ShowLoaded() {
    ShowSummary();
    summaryPage_->ShowPage();
    PreviewDocuments();
}

void TConvertWizard::ShowSummary() {
    summaryPage_->Controls().Required<TTextControl>("memSummary").SetText(session_->GetSummary());
}

void TConvertWizard::TargetNext() {
    if (!configuration_->Dest().IsValid() || !configuration_->FieldMap().IsValid()) return;
    configuration_->FieldMap().SaveAndNotify();
    // The key is checked against the columns the map takes, saved just now.
    if (!configuration_->Merge().IsValid()) return;
    configuration_->Merge().SaveSessionOptions();
    MoveOnToDocuments(*destPage_);
}

void TConvertWizard::PreviewDocuments() { configuration_->Preview().Show(); }

void TConvertWizard::SummaryNext() {
    summaryPage_->HidePage();
    convertPage_->ShowPage();
    configuration_->SaveAll();
    convertRun_->BeginRun();
    try {
        configuration_->Run();
    } catch (...) {
        convertRun_->EndRun();
        configuration_->ItemMap().AfterRun();
        throw;
    }
    convertRun_->EndRun();
    configuration_->ItemMap().AfterRun();
}

}  // namespace stilbrook
