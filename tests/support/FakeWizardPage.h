#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "base/RttiUtil.h"
#include "platform/Object.h"
#include "support/FakeForm.h"
#include "wizard/ConvertPage.h"
#include "wizard/ModalForm.h"
#include "wizard/WizardPage.h"
#include "wizard/WizardPageList.h"

namespace stilbrook::test {

/// A wizard page over fake controls, with the controls of the page class it
/// stands for. `RegisterFakePages` makes the session factory create these
/// where the desktop application would create its forms.
class FakeWizardPage : public TObject, public TWizardPage, public TConvertPage {
public:
    explicit FakeWizardPage(const std::string& pageClass);

    FakeForm Form;
    std::string PageClass;
    bool Shown = false;
    bool Closed = false;
    bool Running = false;
    std::string Caption;
    std::vector<std::string> StepItems;
    std::size_t CurrentStep = 0;
    int Pumps = 0;

    void ShowPage() override { Shown = true; }
    void HidePage() override { Shown = false; }
    void ClosePage() override {
        if (Closed) return;
        Closed = true;
        Shown = false;
        if (OnPageClose) OnPageClose();
    }
    void ShowSteps(const std::vector<TWizardStep>& steps, std::size_t current) override {
        StepItems.clear();
        for (const TWizardStep& step : steps) StepItems.push_back(step.Name);
        CurrentStep = current;
        Caption = steps.at(current).Name;
    }
    TFormControls& Controls() override { return Form; }
    void WaitUntilClosed() override {}
    void BeginRun() override { Running = true; }
    void EndRun() override { Running = false; }
    void SetViewCaption(const std::string& caption) override { Form.Get<FakeButton>("btnView").Text = caption; }
    std::function<void()> Pump() override {
        return [this] { ++Pumps; };
    }
    void Next() { OnNext(); }
    void Back() { OnBack(); }
};

inline FakeWizardPage::FakeWizardPage(const std::string& pageClass) : Form(pageClass), PageClass(pageClass) {
    auto labels = [this](std::initializer_list<const char*> names) {
        for (const char* name : names) Form.Add<FakeLabel>(name);
    };
    auto incremental = [this] {
        Form.Add<FakeCombo>("cbbIncrementalColumn");
        Form.Add<FakeCheck>("chkReadEverything");
        Form.Add<FakeLabel>("lblOverlapSeconds");
        Form.Add<FakeSpin>("edtOverlapSeconds");
        Form.Add<FakeLabel>("lblIncrementalNote");
    };
    auto merge = [this](bool keys) {
        Form.Add<FakePanel>("grpMerge");
        if (keys) Form.Add<FakeCheckList>("lstKeyFields");
        Form.Add<FakeLabel>("lblKeyNote");
        Form.Add<FakeRadioGroup>("rgIdFrom").List = {"the key's value", "an ObjectId, with a unique index on the key"};
        Form.Add<FakeCheck>("chkSyncDeletes");
        Form.Add<FakeSpin>("edtMaxDeletePercent");
        Form.Add<FakeLabel>("lblDeletesNote");
    };
    if (pageClass != "TSelectSourceDBSchemaDlg") Form.Add<FakeButton>("btnBack");
    if (pageClass == "TSelectSourceDBSchemaDlg") {
        labels({"lblSourceSchema"});
        Form.Add<FakeCombo>("cbbSourceSchema");
        Form.Add<FakeCheck>("chkShowViews");
        Form.Add<FakeGrid>("grdTableList");
        Form.Add<FakeButton>("btnSelectAll");
        Form.Add<FakeButton>("btnSelectNone");
    } else if (pageClass == "TDestMongoCollectionListDlg") {
        Form.Add<FakeGrid>("grdCollectionList");
        auto& type = Form.Add<FakeRadioGroup>("rgConvertType");
        type.List = {"Replace", "Append", "Merge"};
        merge(false);
    } else if (pageClass == "TItemMapDlg") {
        Form.Add<FakeGrid>("grdTables");
        Form.Add<FakeButton>("btnSelectAll");
        Form.Add<FakeButton>("btnSelectNone");
    } else if (pageClass == "TOpenTableDlg") {
        labels({"lblSourceSchema", "lblSourceTable"});
        Form.Add<FakeCombo>("cbbSourceSchema");
        Form.Add<FakeCombo>("cbbSourceTable");
        Form.Add<FakeCheck>("chkShowViews");
        Form.Add<FakeGrid>("grdData");
        incremental();
    } else if (pageClass == "TOpenQueryDlg") {
        Form.Add<FakeText>("edtSql");
        Form.Add<FakeButton>("btnGetFields");
        Form.Add<FakeGrid>("grdData");
        incremental();
    } else if (pageClass == "TSetMongoCollectionDlg") {
        Form.Add<FakeCombo>("cbbDestCollection").Editable = true;
        Form.Add<FakeCombo>("cbbLoadType").List = {"Append", "Replace", "Merge"};
        Form.Get<FakeCombo>("cbbLoadType").SetItemIndex(0);
        Form.Add<FakeGrid>("grdFields");
        Form.Add<FakeButton>("btnSelectAll");
        Form.Add<FakeButton>("btnSelectNone");
        merge(true);
    } else if (pageClass == "TSimpleSummaryDlg") {
        Form.Add<FakeText>("memSummary");
        Form.Add<FakeCombo>("cbbConvertRows").List = {"All", "Part"};
        Form.Add<FakeSpin>("edtConvertRows");
        Form.Add<FakeSpin>("edtSkipRows");
        labels({"lblSkipRows"});
        Form.Add<FakeSpin>("edtErrorsToAllow");
        Form.Add<FakeText>("edtLogFile");
        Form.Add<FakeCheck>("chkVerifyContent");
        labels({"lblWorkers"});
        Form.Add<FakeSpin>("edtWorkers");
    } else if (pageClass == "TOutputDlg" || pageClass == "TOutputAllDlg") {
        Form.Add<FakeProgressBar>("pbConvert");
        labels({"lblMessage", "lblNotify", "lblPercent"});
        Form.Add<FakeText>("memOutput");
        Form.Add<FakeButton>("btnView");
        if (pageClass == "TOutputAllDlg") {
            Form.Add<FakeProgressBar>("pbBatch");
            labels({"lblBatchMessage", "lblBatchNotify", "lblBatchPercent"});
        }
    }
}

/// The wizard's page of class `pageClass` ("TSimpleSummaryDlg"), wherever
/// the wizard puts it; raises when it has none.
inline FakeWizardPage& PageOf(const TWizardPageList& pages, const std::string& pageClass) {
    for (std::size_t i = 0; i < pages.Size(); ++i) {
        if (auto* page = dynamic_cast<FakeWizardPage*>(&pages[i]); page != nullptr && page->PageClass == pageClass) {
            return *page;
        }
    }
    throw std::runtime_error("The wizard has no page " + pageClass + ".");
}

/// Whether the wizard has a page of class `pageClass`.
inline bool HasPage(const TWizardPageList& pages, const std::string& pageClass) {
    for (std::size_t i = 0; i < pages.Size(); ++i) {
        if (auto* page = dynamic_cast<FakeWizardPage*>(&pages[i]); page != nullptr && page->PageClass == pageClass) {
            return true;
        }
    }
    return false;
}

/// The Map Fields dialog: `OnShow` plays the user, `Answer` is OK or Cancel.
class FakeMapFieldsDialog : public TObject, public TModalForm {
public:
    FakeMapFieldsDialog() : Form("TMapFieldsDlg") {
        Form.Add<FakeGrid>("grdFields");
        Form.Add<FakeButton>("btnSelectAll");
        Form.Add<FakeButton>("btnSelectNone");
        Last() = this;
    }
    ~FakeMapFieldsDialog() override {
        if (Last() == this) Last() = nullptr;
    }

    FakeForm Form;
    std::function<void(FakeGrid&)> OnShow;
    bool Answer = true;
    int Shown = 0;

    TFormControls& Controls() override { return Form; }
    bool ShowModal() override {
        ++Shown;
        if (OnShow) OnShow(Form.Get<FakeGrid>("grdFields"));
        return Answer;
    }
    /// The dialog made last, for a test to play the user in it.
    static FakeMapFieldsDialog*& Last() {
        static FakeMapFieldsDialog* last = nullptr;
        return last;
    }
};

/// Registers a fake page under the name of each page class of the wizards.
inline void RegisterFakePages() {
    TRttiUtil::RegisterClass(TRttiUtil::QualifiedName("MapFieldsDlg"),
                             [] { return std::make_unique<FakeMapFieldsDialog>(); });
    for (const char* name : {"OpenTableDlg", "OpenQueryDlg", "SelectSourceDBSchemaDlg", "SetMongoCollectionDlg",
                             "DestMongoCollectionListDlg", "ItemMapDlg", "SimpleSummaryDlg", "OutputDlg",
                             "OutputAllDlg", "EmbedDlg"}) {
        const std::string pageClass = std::string("T") + name;
        TRttiUtil::RegisterClass(TRttiUtil::QualifiedName(name),
                                 [pageClass] { return std::make_unique<FakeWizardPage>(pageClass); });
    }
}

}  // namespace stilbrook::test
