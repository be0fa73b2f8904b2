#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/BatchOptions.h"
#include "app/CrontabFile.h"
#include "app/LogonBatchFileCreator.h"
#include "app/ScheduledTask.h"
#include "app/TaskScheduler.h"
#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "platform/IniFile.h"
#include "support/TestText.h"
#include "ui/main/DialogSessionPrompts.h"
#include "ui/main/LogonBatchFileCreateDlg.h"
#include "ui/main/ScheduledTaskDlg.h"
#include "ui/main/ScheduledTasksDlg.h"

namespace stilbrook {
namespace {

constexpr const char* kSqlPassword = "Gui-Test-1";
/// Lines of the user's own in the crontab: they must come through every
/// change byte for byte.
constexpr const char* kForeignLines =
    "MAILTO=dba@example.com\n"
    "# nightly backup, kept by hand\n"
    "15 3 * * * /usr/local/bin/backup.sh --full  # not ours\n";

template <class T>
T* Find(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void Press(QWidget* parent, const char* button) {
    QAbstractButton* found = Find<QAbstractButton>(parent, button);
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

std::string Text(QWidget* parent, const char* name) {
    if (auto* edit = parent->findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text().toStdString();
    if (auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name))) return label->text().toStdString();
    ADD_FAILURE() << "no edit or label " << name;
    return {};
}

void SetText(QWidget* parent, const char* name, const std::string& text) {
    Find<QLineEdit>(parent, name)->setText(QString::fromStdString(text));
}

/// Picks "At set times" in a task dialog and types the five fields.
void SetTimes(QWidget* dialog, const std::vector<std::string>& fields) {
    auto* schedule = Find<QComboBox>(dialog, "cbbSchedule");
    schedule->setCurrentIndex(schedule->findData(QString()));
    const char* edits[] = {"edtMinute", "edtHour", "edtDayOfMonth", "edtMonth", "edtDayOfWeek"};
    for (std::size_t i = 0; i < fields.size(); ++i) SetText(dialog, edits[i], fields[i]);
}

/// "Create Batch File" with the logons of both test servers, its scripts
/// starting a stand-in program that writes its parameters to a marker
/// file, its tasks going to a private crontab file.
class BatchFileGuiTest : public test::GuiFixture {
protected:
    BatchFileGuiTest() {
        std::ofstream(program_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << ShellQuoted(marker_) << "\n";
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    }

    std::unique_ptr<TLogonBatchFileCreateDlg> NewDialog() {
        auto dialog = std::make_unique<TLogonBatchFileCreateDlg>(nullptr, creator_);
        dialog->Options().ProgramPath = program_;
        dialog->OpenInEditor = [this](const std::string& file) { opened_.push_back(file); };
        dialog->ChooseFile = [this](const TFileRequest& request) {
            requests_.push_back(request);
            return chosen_;
        };
        dialog->NewScheduler = [this] { return Scheduler(); };
        dialog->show();
        return dialog;
    }
    std::unique_ptr<TTaskScheduler> Scheduler() const {
        return std::make_unique<TTaskScheduler>(std::make_unique<TCrontabFile>(crontab_));
    }
    std::string File(const std::string& name) const { return logon_.Dirs().File(name); }
    /// A session file of the shape the wizards save, without logons.
    std::string WriteSession(const std::string& name) const {
        const std::string session = File(name);
        std::ofstream(session) << "[Convert]\nType=TableToCollection\nSourceTable=dbo.suppliers\n";
        return session;
    }
    static std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }
    std::string ExpectedScript(const std::string& session, const std::string& log) const {
        return "#!/bin/sh\n" + ShellQuoted(program_) + "  session=" + ShellQuoted(session) +
               " logfile=" + ShellQuoted(log) + "\n";
    }

    TLogonBatchFileCreator creator_{logon_.SourceLogonOption(), logon_.TargetLogonOption()};
    std::string program_ = File("stand-in-stilbrook");
    std::string marker_ = File("ran");
    std::string crontab_ = File("crontab");
    std::vector<std::string> opened_;
    std::vector<TFileRequest> requests_;
    std::string chosen_;
};

TEST_F(BatchFileGuiTest, PresetNamesTheLogAndBatchFileAfterTheSession) {
    struct TCase {
        const char* Session;
        const char* Log;
        const char* Batch;
    };
    const TCase cases[] = {{"daily.uld", "daily.log", "daily.sh"},
                           {"Orders.ULQ", "Orders.log", "Orders.sh"},
                           {"nightly", "nightly.log", "nightly.sh"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Session);
        auto dialog = NewDialog();
        dialog->PresetSessionFile(File(c.Session));
        EXPECT_EQ(Text(dialog.get(), "edtSessionFile"), File(c.Session));
        EXPECT_EQ(Text(dialog.get(), "edtLogFile"), File(c.Log));
        EXPECT_EQ(Text(dialog.get(), "edtBatchFile"), File(c.Batch));
    }
}

TEST_F(BatchFileGuiTest, TheDialogNamesBothServersAndNeverShowsThePassword) {
    auto dialog = NewDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create Batch File"));
    EXPECT_EQ(Text(dialog.get(), "lblSessionFile"), "Session File");
    EXPECT_EQ(Text(dialog.get(), "lblLogFile"), "Log File");
    EXPECT_EQ(Text(dialog.get(), "lblBatchFile"), "Batch File");
    EXPECT_EQ(Find<QAbstractButton>(dialog.get(), "btnOK")->text(), QStringLiteral("OK"));
    EXPECT_EQ(Find<QAbstractButton>(dialog.get(), "btnScheduleTask")->text(),
              QStringLiteral("Create && Schedule Task"));
    EXPECT_EQ(Find<QAbstractButton>(dialog.get(), "btnCancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Text(dialog.get(), "lblSourceDBType"), "SQL Server (Source DB)");
    EXPECT_EQ(Text(dialog.get(), "lblDestDBType"), "Mongo (Target DB)");

    const std::string source = Text(dialog.get(), "lblSourceDBOptionString");
    const std::string target = Text(dialog.get(), "lblDestDBOptionString");
    EXPECT_NE(source.find("127.0.0.1"), std::string::npos) << source;
    EXPECT_NE(target.find(std::to_string(servers_->Mongo().Port())), std::string::npos) << target;
    EXPECT_NE(source.find("******"), std::string::npos) << source;
    for (const std::string& label : {source, target}) {
        EXPECT_EQ(label.find(kSqlPassword), std::string::npos) << label;
        EXPECT_EQ(label.find(logon_.SourceLogonOption()->Password), std::string::npos) << label;
    }
    EXPECT_TRUE(Text(dialog.get(), "edtSessionFile").empty()) << "opened empty without a session";
}

TEST_F(BatchFileGuiTest, InTaskModeTheSessionFileIsATaskFile) {
    creator_.Mode = "TASK";
    auto dialog = NewDialog();
    EXPECT_EQ(Text(dialog.get(), "lblSessionFile"), "Task File");
    EXPECT_EQ(dialog->Options().KeyName, "task");
}

TEST_F(BatchFileGuiTest, AMissingFileNameIsRefusedAndNothingIsWritten) {
    struct TCase {
        const char* Edit;
        const char* Message;
    };
    const TCase cases[] = {{"edtSessionFile", "Please enter session file name."},
                           {"edtLogFile", "Please enter log file name."},
                           {"edtBatchFile", "Please enter batch file name."}};
    const std::string session = WriteSession("daily.uld");
    const std::string before = test::FileText(session);
    for (const TCase& c : cases) {
        for (const char* button : {"btnOK", "btnScheduleTask"}) {
            SCOPED_TRACE(std::string(c.Edit) + " " + button);
            auto dialog = NewDialog();
            dialog->PresetSessionFile(session);
            SetText(dialog.get(), c.Edit, "");
            test::MessageCatcher catcher;
            Press(dialog.get(), button);
            EXPECT_EQ(catcher.Texts, std::vector<std::string>{c.Message});
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            EXPECT_FALSE(dialog->Accepted());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(File("daily.sh")));
    EXPECT_EQ(test::FileText(session), before) << "no logon was written into the session";
    EXPECT_FALSE(std::filesystem::exists(crontab_));
    EXPECT_TRUE(opened_.empty());
}

TEST_F(BatchFileGuiTest, OkWritesTheScriptAndBothLogonsIntoTheSessionThenOpensTheScript) {
    const std::string session = WriteSession("daily.uld");
    auto dialog = NewDialog();
    dialog->PresetSessionFile(session);
    test::MessageCatcher catcher;
    Press(dialog.get(), "btnOK");

    const std::string batch = File("daily.sh");
    EXPECT_EQ(catcher.Texts, std::vector<std::string>{"File " + batch + " Created."});
    EXPECT_EQ(opened_, std::vector<std::string>{batch});
    EXPECT_TRUE(dialog->Accepted());
    EXPECT_FALSE(dialog->isVisible());
    const std::string script = test::FileText(batch);
    EXPECT_EQ(script, ExpectedScript(session, File("daily.log")));
    EXPECT_EQ(script.find(kSqlPassword), std::string::npos);

    TIniFile ini(session);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Convert", "SourceDB", "TargetDB"}));
    EXPECT_EQ(ini.ReadString("Convert", "SourceTable", ""), "dbo.suppliers");
    EXPECT_EQ(test::FileText(session).find(kSqlPassword), std::string::npos) << "the password is enciphered";
}

TEST_F(BatchFileGuiTest, ABatchFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
    const std::string session = WriteSession("daily.uld");
    const std::string batch = File("missing-folder/daily.sh");
    auto dialog = NewDialog();
    dialog->PresetSessionFile(session);
    SetText(dialog.get(), "edtBatchFile", batch);
    test::MessageCatcher catcher;
    Press(dialog.get(), "btnOK");
    ASSERT_EQ(catcher.Texts.size(), 1u);
    EXPECT_NE(catcher.Texts[0].find(batch), std::string::npos) << catcher.Texts[0];
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->Accepted());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(BatchFileGuiTest, BrowseButtonsAskForTheirKindOfFile) {
    auto dialog = NewDialog();
    struct TCase {
        const char* Button;
        const char* Edit;
        const char* Chosen;
        const char* Suffix;
        bool Save;
    };
    const TCase cases[] = {{"btnSessionFile", "edtSessionFile", "/jobs/a.uld", "uld", false},
                           {"btnLogFile", "edtLogFile", "/jobs/a.log", "log", true},
                           {"btnBatchFile", "edtBatchFile", "/jobs/a.sh", "sh", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        requests_.clear();
        chosen_ = c.Chosen;
        Press(dialog.get(), c.Button);
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0].Suffix, QString::fromLatin1(c.Suffix));
        EXPECT_EQ(requests_[0].Save, c.Save);
        EXPECT_EQ(Text(dialog.get(), c.Edit), c.Chosen);
    }
    chosen_.clear();
    Press(dialog.get(), "btnBatchFile");
    EXPECT_EQ(Text(dialog.get(), "edtBatchFile"), "/jobs/a.sh") << "a cancelled choice changes nothing";
}

TEST_F(BatchFileGuiTest, ScheduledTaskIsCreatedListedEditedRunAndDeletedBesideForeignLines) {
    std::ofstream(crontab_) << kForeignLines;
    const std::string session = WriteSession("daily.uld");
    const std::string batch = File("daily.sh");
    auto dialog = NewDialog();
    dialog->PresetSessionFile(session);

    int editors = 0;
    std::vector<std::vector<std::string>> listed;
    auto rows = [](QTreeWidget* list) {
        std::vector<std::string> shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            shown.push_back(item->text(0).toStdString() + " | " + item->text(1).toStdString() + " | " +
                            item->text(3).toStdString());
        }
        return shown;
    };
    test::MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* shown) {
        if (shown->objectName() == QStringLiteral("TScheduledTaskDlg")) {
            ++editors;
            if (editors == 1) {
                EXPECT_EQ(shown->windowTitle(), QStringLiteral("New Task"));
                EXPECT_EQ(Text(shown, "edtName"), "daily");
                EXPECT_EQ(Text(shown, "edtScript"), batch);
                SetTimes(shown, {"30", "1", "*", "*", "mon-fri"});
            } else {
                EXPECT_EQ(shown->windowTitle(), QStringLiteral("Task Properties"));
                EXPECT_EQ(Text(shown, "edtName"), "daily");
                SetText(shown, "edtName", "nightly");
                auto* schedule = Find<QComboBox>(shown, "cbbSchedule");
                schedule->setCurrentIndex(schedule->findData(QStringLiteral("@hourly")));
            }
            Press(shown, "btnOK");
            return;
        }
        ASSERT_EQ(shown->objectName(), QStringLiteral("TScheduledTasksDlg"));
        auto* list = Find<QTreeWidget>(shown, "lvTasks");
        listed.push_back(rows(list));
        EXPECT_EQ(test::FileText(crontab_).rfind(kForeignLines, 0), 0u) << "the user's lines come first, unchanged";

        Press(shown, "btnProperties");
        listed.push_back(rows(list));

        ASSERT_NE(list->currentItem(), nullptr) << "the renamed task stays selected";
        Press(shown, "btnRun");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !test::FileText(marker_).empty(); }, 20000)) << "the task never ran";

        Press(shown, "btnDelete");
        listed.push_back(rows(list));
    });
    Press(dialog.get(), "btnScheduleTask");

    EXPECT_EQ(editors, 2);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], std::vector<std::string>{"daily | 30 1 * * mon-fri | " + batch});
    EXPECT_EQ(listed[1], std::vector<std::string>{"nightly | @hourly | " + batch});
    EXPECT_TRUE(listed[2].empty());
    ASSERT_EQ(catcher.Texts.size(), 2u);
    EXPECT_EQ(catcher.Texts[0].rfind("Task nightly started (process ", 0), 0u) << catcher.Texts[0];
    EXPECT_EQ(catcher.Texts[1], "Delete task nightly?");
    const std::string started = catcher.Texts[0].substr(catcher.Texts[0].find("process ") + 8);
    const std::string process = "/proc/" + started.substr(0, started.find(')'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(process); }, 20000))
        << process << " was left a zombie";
    EXPECT_EQ(test::FileText(marker_), "session=" + session + "\nlogfile=" + File("daily.log") + "\n")
        << "the task ran the batch file with its parameters";
    EXPECT_EQ(test::FileText(crontab_), kForeignLines) << "only our line came and went";
    EXPECT_EQ(test::FileText(batch), ExpectedScript(session, File("daily.log")));
    EXPECT_TRUE(dialog->Accepted());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(opened_.empty()) << "scheduling does not open the editor";
}

TEST_F(BatchFileGuiTest, TheTaskDialogShowsWhyATaskIsRefusedAndStaysOpen) {
    std::ofstream(crontab_) << kForeignLines;
    std::unique_ptr<TTaskScheduler> scheduler = Scheduler();
    scheduler->Create(TScheduledTask::ForScript(File("daily.sh")));
    const std::string before = test::FileText(crontab_);

    struct TCase {
        const char* Name;
        const char* Script;
        std::vector<std::string> Times;
        const char* Message;
    };
    const std::string script = File("other.sh");
    const TCase cases[] = {
        {"daily", script.c_str(), {}, "A task \"daily\" exists already."},
        {"two words", script.c_str(), {}, "Invalid task name \"two words\""},
        {"other", "other.sh", {}, "The script of a task needs a full path"},
        {"other", script.c_str(), {"61", "2", "*", "*", "*"}, "Invalid minute"},
        {"other", script.c_str(), {"0", "2", "*", "*", "someday"}, "Invalid day of week"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name + std::string(" ") + c.Message);
        TScheduledTasksDlg tasks(nullptr, Scheduler());
        tasks.show();
        test::MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* shown) {
            SetText(shown, "edtName", c.Name);
            SetText(shown, "edtScript", c.Script);
            if (!c.Times.empty()) SetTimes(shown, c.Times);
            Press(shown, "btnOK");
            EXPECT_TRUE(shown->isVisible()) << "a refused task keeps its dialog open";
        });
        Press(&tasks, "btnNewTask");
        ASSERT_EQ(catcher.Texts.size(), 1u);
        EXPECT_EQ(catcher.Texts[0].rfind(c.Message, 0), 0u) << catcher.Texts[0];
        EXPECT_EQ(tasks.List().topLevelItemCount(), 1);
    }
    EXPECT_EQ(test::FileText(crontab_), before);
}

TEST_F(BatchFileGuiTest, TheSessionPromptsOpenTheDialogEmptyOrPreset) {
    struct TCase {
        std::string Session;
        std::string Log;
    };
    const TCase cases[] = {{"", ""}, {File("weekly.uld"), File("weekly.log")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Session);
        TDialogSessionPrompts prompts(logon_.SourceLogonOption(), logon_.TargetLogonOption());
        std::vector<std::string> seen;
        test::MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* shown) {
            seen = {shown->windowTitle().toStdString(), Text(shown, "edtSessionFile"), Text(shown, "edtLogFile")};
        });
        prompts.OpenBatchFileDialog(c.Session);
        EXPECT_EQ(seen, (std::vector<std::string>{"Create Batch File", c.Session, c.Log}));
        EXPECT_FALSE(std::filesystem::exists(File("weekly.sh"))) << "Cancel writes nothing";
    }
}

}  // namespace
}  // namespace stilbrook
