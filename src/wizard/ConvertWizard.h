#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/ConvertTypeOptions.h"
#include "wizard/WizardPage.h"
#include "wizard/WizardPageList.h"

namespace stilbrook {

class TConvertPage;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertUIPackage;
class TSessionManager;

/// Edits and runs one conversion session in a chain of pages, one per step:
/// the source page(s), the destination, the summary and the convert page.
/// A subclass makes the source pages, fills the step list and binds each
/// area of the session's UI package to its page.
class TConvertWizard {
public:
    TConvertWizard(const TConvertTypeOptions& options, TSessionManager& sessionManager);
    virtual ~TConvertWizard();

    /// Makes the pages, the session and its controllers; call once, first.
    void Create();
    /// Shows the first page and returns when the wizard has closed.
    void Execute();
    /// The source page opens with this table chosen (none when empty).
    void ChooseSourceTable(const std::string& table);
    /// Shows the first page without waiting.
    void Show();
    /// Loads the session file into every page and opens on the summary.
    void LoadSession(const std::string& fileName);
    /// Opens the session file on its summary page and returns when the
    /// wizard has closed.
    void ExecuteLoaded(const std::string& fileName);

    TConvertSession& Session() const { return *session_; }
    TConvertSessionViewConfiguration& Configuration() const { return *configuration_; }
    const std::vector<TWizardStep>& Steps() const { return steps_; }
    TWizardPageList& Pages() { return pages_; }
    TWizardPage& DestPage() const { return *destPage_; }
    TWizardPage& SummaryPage() const { return *summaryPage_; }
    TWizardPage& ConvertPage() const { return *convertPage_; }
    /// The embedded tables page; null for a wizard without it.
    TWizardPage* EmbedPage() const { return embedPage_; }
    TConvertPage& ConvertRun() const { return *convertRun_; }

protected:
    virtual void CreateSourcePages() = 0;
    virtual void CreateExtraPages() {}
    virtual void FillSteps() = 0;
    virtual void BindPages() = 0;
    virtual void PrepareSession() {}
    virtual void PrepareUI() {}
    /// Next on the destination page.
    virtual void TargetNext();
    /// A loaded session opens on its summary page.
    virtual void ShowLoaded();

    /// A page of the role for the item type, made by the session factory.
    TWizardPage& AddPage(const std::string& itemType, const std::string& role);
    /// A page of the class of that name ("ItemMapDlg"), which the desktop
    /// application registers.
    TWizardPage& AddNamedPage(const std::string& className);
    /// Adds the embedded tables page, which comes before the summary.
    void AddEmbedPage();
    /// The mapped pages are left: on to the embedded tables page where the
    /// wizard has one, else to the summary.
    void MoveOnToDocuments(TWizardPage& from);
    /// The summary page shows the session's description.
    void ShowSummary();
    /// The summary page, once shown, previews the first documents; its
    /// window answers while they are read.
    void PreviewDocuments();
    /// Next on the summary page: save every page, then run on the convert page.
    void SummaryNext();
    void AddStep(const std::string& name, const std::string& comment) { steps_.push_back({name, comment}); }

    const TConvertTypeOptions& TypeOptions() const { return options_; }
    TConvertUIPackage& Package() const { return *package_; }

private:
    void SetConvertPageHandlers();
    void EmbedNext();

    TConvertTypeOptions options_;
    TSessionManager& sessionManager_;
    TWizardPageList pages_;
    std::vector<TWizardStep> steps_;
    TWizardPage* destPage_ = nullptr;
    TWizardPage* summaryPage_ = nullptr;
    TWizardPage* convertPage_ = nullptr;
    TWizardPage* embedPage_ = nullptr;
    TConvertPage* convertRun_ = nullptr;
    std::unique_ptr<TConvertSession> session_;
    std::unique_ptr<TConvertUIPackage> package_;
    std::unique_ptr<TConvertSessionViewConfiguration> configuration_;
};

}  // namespace stilbrook
