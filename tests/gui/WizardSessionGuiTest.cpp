#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <filesystem>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "app/BatchOptions.h"
#include "mongo/BsonDocument.h"
#include "platform/UserFolders.h"
#include "session/RecentList.h"
#include "session/TaskSession.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"
#include "ui/main/BatchFileCreateDlg.h"
#include "ui/main/DialogSessionPrompts.h"
#include "wizard/1To1Wizard.h"
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

/// Saving, reopening and closing a session with the application's own
/// dialogs, and running the saved file from the command line.
class WizardSessionGuiTest : public test::GuiFixture {
protected:
    /// The wizard goes before the dialogs' manager it was made on.
    ~WizardSessionGuiTest() override { wizard_.reset(); }

    void NewWizard(bool show = true) {
        GuiFixture::NewWizard<T1To1Wizard>("TableToMongoCollection", dialogManager_, show);
    }
    /// Saves through "Save Session", typing `typed` (nothing: the preset
    /// name) and pressing the button named `button`.
    std::vector<std::string> SaveAs(const std::string& typed, const char* button = "btnSave") {
        test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
            if (auto* batch = dynamic_cast<TBatchFileCreateDlg*>(dialog)) {
                // The script starts the real program, not this test.
                batch->Options().ProgramPath = STILBROOK_BINARY;
                batch->OpenInEditor = [this](const std::string& file) { opened_.push_back(file); };
                QTest::mouseClick(batch->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtSessionFile"));
            if (!typed.empty()) edit->setText(QString::fromStdString(typed));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        });
        Click(Page(ConvertPage()), "btnSaveSession");
        EXPECT_EQ(answers.Dialogs, std::string(button) == "btnBatch" ? 2 : 1) << "the save (and batch file) dialog";
        return answers.Texts;
    }
    /// Runs dbo.suppliers into "suppliers" with one field renamed.
    void RunSuppliers() {
        NewWizard();
        Choose(On<QComboBox>(0, "cbbSourceTable"), "suppliers");
        Click(Page(0), "btnNext");
        On<QTableWidget>(1, "grdFields")->item(1, 2)->setText("supplierName");
        Click(Page(1), "btnNext");
        PassEmbedPage();
        Click(Page(SummaryPage()), "btnNext");
    }

    TDialogSessionPrompts dialogPrompts_{logon_.SourceLogonOption(), logon_.TargetLogonOption()};
    TSessionManager dialogManager_{dialogPrompts_};
    std::vector<std::string> opened_;
};

/// A document as JSON without its generated "_id".
std::string WithoutId(const TBsonDocument& document) {
    TBsonDocument copy = document.Clone();
    copy.Remove("_id");
    return copy.ToJson(false);
}

TEST_F(WizardSessionGuiTest, ASavedSessionReopensOnItsSummaryAndRunsFromTheCommandLine) {
    RunSuppliers();
    EXPECT_TRUE(SaveAs("my session").empty());
    const std::string file = DocumentsFolder() + "my_session.uld";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(SaveAs("").empty()) << "the name is kept";
    EXPECT_TRUE(std::filesystem::exists(file + ".bak")) << "the first version is kept";
    const TRecentList recent(std::string(TTaskSession::kSettingsKey) + "\\TableToCollectionSessions");
    ASSERT_FALSE(recent.Items().empty());
    EXPECT_EQ(recent.Items().front(), file) << "the kind's recent list names the file first";
    {
        test::MessageCatcher questions(QMessageBox::Yes);
        Click(Page(ConvertPage()), "btnClose");
        EXPECT_TRUE(questions.Texts.empty()) << "a saved session closes without a question";
    }
    EXPECT_TRUE(Page(0)->IsClosed());

    NewWizard(false);
    wizard_->LoadSession(file);
    ASSERT_TRUE(Page(SummaryPage())->isVisible()) << "a loaded session opens on its summary";
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_NE(On<QPlainTextEdit>(SummaryPage(), "memSummary")->toPlainText().indexOf("dbo.suppliers"), -1);
    Click(Page(SummaryPage()), "btnBack");
    ASSERT_TRUE(Page(PageOf("TEmbedDlg"))->isVisible()) << "Back from the summary goes to the embedded tables";
    Click(Page(PageOf("TEmbedDlg")), "btnBack");
    EXPECT_EQ(On<QComboBox>(1, "cbbDestCollection")->currentText(), "suppliers");
    EXPECT_EQ(On<QTableWidget>(1, "grdFields")->item(1, 2)->text(), "supplierName");
    Click(Page(1), "btnBack");
    EXPECT_EQ(On<QComboBox>(0, "cbbSourceTable")->currentText(), "suppliers");
    {
        test::MessageCatcher questions(QMessageBox::Yes);
        Click(Page(0), "btnCancel");
        EXPECT_TRUE(questions.Texts.empty()) << "an unchanged loaded session closes without a question";
    }

    std::vector<std::string> arguments{"session=" + file, "logfile=" + logon_.Dirs().File("cli.log")};
    for (const std::string& param : servers_->LogonParams("DemoShop", "cli")) arguments.push_back(param);
    const test::ProcessResult run = test::RunProcess(STILBROOK_BINARY, arguments, logon_.Dirs().Environment());
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const auto fromWizard = servers_->Documents(kMongoDatabase, "suppliers");
    const auto fromCommandLine = servers_->Documents("cli", "suppliers");
    ASSERT_EQ(fromWizard.size(), fromCommandLine.size());
    ASSERT_FALSE(fromWizard.empty());
    EXPECT_TRUE(fromWizard[0].Has("supplierName"));
    for (std::size_t i = 0; i < fromWizard.size(); ++i) {
        ASSERT_EQ(WithoutId(fromWizard[i]), WithoutId(fromCommandLine[i])) << i;
    }
}

TEST_F(WizardSessionGuiTest, TheSaveDialogRefusesABlankNameAndItsBatchFileRunsTheSessionFromSh) {
    const std::size_t before = servers_->Documents(kMongoDatabase, "suppliers").size();
    RunSuppliers();
    const std::size_t rows = servers_->Documents(kMongoDatabase, "suppliers").size() - before;
    ASSERT_GT(rows, 0u);
    EXPECT_EQ(SaveAs(" "), (std::vector<std::string>{"Please choose/enter session file."}));
    const std::string file = logon_.Dirs().File("suppliers.uld");
    const std::string script = logon_.Dirs().File("suppliers.sh");
    const std::string log = logon_.Dirs().File("suppliers.log");
    EXPECT_EQ(SaveAs(file, "btnBatch"), (std::vector<std::string>{"File " + script + " Created."}));
    EXPECT_EQ(opened_, std::vector<std::string>{script});
    ASSERT_TRUE(std::filesystem::exists(script));
    EXPECT_EQ(std::filesystem::status(script).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec);

    // The script carries no logon: the run logs on from the sections the
    // dialog wrote into the session file.
    const test::ProcessResult run = test::RunProcess("/bin/sh", {script}, logon_.Dirs().Environment());
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const std::string logText = test::FileText(log);
    EXPECT_NE(logText.find("dbo.suppliers"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Total Convert Records: " + std::to_string(rows)), std::string::npos) << logText;
    const auto after = servers_->Documents(kMongoDatabase, "suppliers");
    EXPECT_EQ(after.size(), before + 2 * rows) << "the script's run added the table once more";
    EXPECT_TRUE(after.back().Has("supplierName"));
}

TEST_F(WizardSessionGuiTest, ClosingAChangedSessionAsksToSaveIt) {
    RunSuppliers();
    test::MessageCatcher questions(QMessageBox::No);
    Click(Page(ConvertPage()), "btnClose");
    ASSERT_EQ(questions.Texts.size(), 1u);
    EXPECT_EQ(questions.Texts[0].rfind("Save changed session now?", 0), 0u) << questions.Texts[0];
    EXPECT_TRUE(Page(0)->IsClosed()) << "No closes without a file";
}

}  // namespace
}  // namespace stilbrook
