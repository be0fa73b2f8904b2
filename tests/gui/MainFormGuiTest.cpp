#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Stilbrook.h"
#include "base/ExceptionReport.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "ui/controls/QtControl.h"
#include "e2e/E2eServers.h"
#include "gui/LogonDialogDriver.h"
#include "gui/MessageCatcher.h"
#include "mongo/MongoObjectFactory.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertSession.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/ConvertTypeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/RecentList.h"
#include "session/SourceSetOptions.h"
#include "session/DestSetOptions.h"
#include "session/TableSourceOptions.h"
#include "session/TaskSession.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/CustomersSession.h"
#include "sqlserver/SshServerProcess.h"
#include "support/IsolatedUserDirs.h"
#include "ui/logon/PellucorLogonForm.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/DialogFactory.h"
#include "ui/main/ExceptionReportDlg.h"
#include "ui/main/MDIPager.h"
#include "ui/main/MainForm.h"
#include "ui/main/MongoObjectView.h"
#include "ui/query/MongoQueryForm.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/SqlForm.h"
#include "ui/wizard/WizardPageRegistration.h"

namespace stilbrook::test {
namespace {

constexpr const char* kSqlPassword = "Main-Test-1";
constexpr const char* kMongoDatabase = "shop";

/// The main window of the real application object against both test
/// servers with the demo shop, in a private home.
class MainFormGuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servers_ = E2eServers::WithDemoShop(kSqlPassword); }
    static void TearDownTestSuite() { servers_.reset(); }

    MainFormGuiTest() {
        TAppSettings::Load();
        app_ = &TStilbrook::Instance();
        RegisterWizardPages();
        main_ = std::make_unique<TMainForm>(app_->SourceFactory(), app_->TargetFactory());
        main_->Dialogs().OpenWithDesktop = [this](const std::string& target) { opened_.push_back(target); };
        main_->resize(1280, 800);
    }
    ~MainFormGuiTest() override {
        main_.reset();
        TApp::FreeInstance();
    }

    /// Logs on through the logon dialog of the main window.
    void LogOn() {
        MessageCatcher catcher(QMessageBox::Ok, [](QDialog* dialog) {
            if (dialog->objectName() != QStringLiteral("TPellucorLogonForm")) return;
            LogonDialogDriver(*dialog, *servers_).LogOnBoth(kSqlPassword, kMongoDatabase);
        });
        main_->Logon();
        ASSERT_TRUE(main_->LoggedOn()) << "the logon dialog did not log on";
    }

    QTreeWidgetItem* Folder(const char* tree, int index) const {
        return main_->findChild<QTreeWidget*>(QString::fromLatin1(tree))->topLevelItem(0)->child(index);
    }
    static std::vector<std::string> Children(QTreeWidgetItem* folder) {
        std::vector<std::string> names;
        for (int i = 0; i < folder->childCount(); ++i) names.push_back(folder->child(i)->text(0).toStdString());
        return names;
    }
    static QTreeWidgetItem* Child(QTreeWidgetItem* folder, const char* name) {
        for (int i = 0; i < folder->childCount(); ++i) {
            if (folder->child(i)->text(0) == QString::fromLatin1(name)) return folder->child(i);
        }
        return nullptr;
    }
    void Select(const char* tree, QTreeWidgetItem* item) {
        auto* widget = main_->findChild<QTreeWidget*>(QString::fromLatin1(tree));
        widget->setCurrentItem(item);
    }
    /// The child windows of the tab strip, as the pager shows them.
    std::vector<std::string> Tabs() const {
        std::vector<std::string> captions;
        for (int i = 0; i < main_->ChildTabs().count(); ++i) captions.push_back(main_->ChildTabs().tabText(i).toStdString());
        return captions;
    }
    QWidget* ActiveChild() const {
        QMdiSubWindow* window = main_->findChild<QMdiArea*>(QStringLiteral("mdiClient"))->activeSubWindow();
        return window != nullptr ? window->widget() : nullptr;
    }
    /// Lets queued work and deferred deletes run.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    static std::unique_ptr<E2eServers> servers_;
    IsolatedUserDirs dirs_;
    TStilbrook* app_ = nullptr;
    std::unique_ptr<TMainForm> main_;
    std::vector<std::string> opened_;
};

std::unique_ptr<E2eServers> MainFormGuiTest::servers_;

TEST_F(MainFormGuiTest, ActionsWaitForBothLogonsAndTheCaptionNamesBothServers) {
    const std::vector<const char*> always = {"actLogon", "actExit", "actDatabaseInfo", "actScheduledTasks",
                                             "actWindowCascade", "actWindowClose", "actHelpContent",
                                             "actShowLog", "actAbout", "actCheckUpdate"};
    const std::vector<const char*> loggedOn = {
        "actLogoff", "actTableToCollection", "actQueryToCollection", "actTablesToCollections",
        "actTablesToCollection", "actTableToCollectionSession", "actQueryToCollectionSession",
        "actTablesToCollectionsSession", "actTablesToCollectionSession", "actQuerySource", "actQueryTarget",
        "actOpenSql", "actCreateBatchFile"};
    auto check = [&](bool logged, const char* when) {
        for (const char* name : always) {
            EXPECT_EQ(main_->Action(name)->isEnabled(), std::string(name) != "actLogon" || !logged) << name << when;
        }
        for (const char* name : loggedOn) EXPECT_EQ(main_->Action(name)->isEnabled(), logged) << name << when;
        for (const char* name : {"tbImport", "tbSqlQuery", "tbOpenSession", "tbSelectTask"}) {
            EXPECT_EQ(main_->findChild<QToolButton*>(QString::fromLatin1(name))->isEnabled(), logged) << name << when;
        }
        EXPECT_EQ(main_->findChild<QMenu*>(QStringLiteral("mnuOpenSession"))->isEnabled(), logged) << when;
    };
    check(false, " before the logon");
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Stilbrook"));

    LogOn();
    check(true, " after the logon");
    const std::string sql = "sa@127.0.0.1:" + std::to_string(servers_->Sql().Port()) + ":DemoShop";
    const std::string mongo = "@127.0.0.1:" + std::to_string(servers_->Mongo().Port()) + ":shop";
    EXPECT_EQ(main_->windowTitle().toStdString(),
              "Stilbrook -- Source SQL Server: " + sql + "  Target Mongo: " + mongo);
    auto* pages = main_->findChild<QTabWidget*>(QStringLiteral("pgcObjects"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("SQL Server (Source)"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Mongo (Target)"));

    main_->Logoff();
    check(false, " after the logoff");
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Stilbrook -- Not Logged On"));
}

/// The file dialog of each Open Session names its kind of session in plain
/// words: a caption nothing parses, only the pattern in brackets.
TEST_F(MainFormGuiTest, OpenSessionAsksForItsKindOfFileInPlainWords) {
    LogOn();
    std::vector<std::string> filters;
    main_->ChooseFile = [&](const QString&, const QString& filter, const QString&) {
        filters.push_back(filter.toStdString());
        return std::string();
    };
    for (const char* name : {"actTableToCollectionSession", "actQueryToCollectionSession",
                             "actTablesToCollectionsSession", "actTablesToCollectionSession"}) {
        main_->Action(name)->trigger();
    }
    EXPECT_EQ(filters, (std::vector<std::string>{"Convert Table To Collection Session File (*.uld)",
                                                 "Convert Query To Collection Session File (*.ulq)",
                                                 "Convert Tables To Collections Session File (*.ula)",
                                                 "Convert Similar Tables To 1 Collection Session File (*.uls)"}));
}

TEST_F(MainFormGuiTest, TheLogonDialogClosesOnlyWhenBothServersAreConnected) {
    TPellucorLogonForm& dialog = main_->LogonDialog();
    std::vector<std::string> steps;
    MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* shown) {
        if (shown != &dialog) return;
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("pgcDB"));
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("SQL Server (Source)"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Mongo (Target)"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stilbrook Logon"));

        LogonDialogDriver logon(dialog, *servers_);
        tabs->setCurrentIndex(1);
        logon.Ok();
        steps.push_back("ok with nothing: tab " + std::to_string(tabs->currentIndex()));
        dialog.findChild<QWidget*>(QStringLiteral("tsSource"))->findChild<QLineEdit*>(QStringLiteral("edServer"))->clear();
        logon.Connect("tsSource");
        logon.FillSource("wrong");
        logon.Connect("tsSource");
        steps.push_back("wrong password: " + logon.Status("tsSource").toStdString());
        logon.FillSource(kSqlPassword);
        logon.Connect("tsSource");
        steps.push_back("source: " + logon.Status("tsSource").toStdString());
        logon.Ok();
        steps.push_back("ok with the source: tab " + std::to_string(tabs->currentIndex()));
        logon.FillTarget(kMongoDatabase);
        logon.Connect("tsDest");
        steps.push_back("target: " + logon.Status("tsDest").toStdString());
        logon.Ok();
        steps.push_back(dialog.isVisible() ? "still open" : "closed");
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(steps, (std::vector<std::string>{"ok with nothing: tab 0", "wrong password: Cannot Connect.",
                                                "source: Connected.", "ok with the source: tab 1",
                                                "target: Connected.", "closed"}));
    ASSERT_EQ(catcher.Texts.size(), 4u);
    EXPECT_EQ(catcher.Texts[0], "Please log on to source SQL Server");
    EXPECT_EQ(catcher.Texts[1], "Please input Server.");
    EXPECT_NE(catcher.Texts[2].find("Login failed"), std::string::npos) << catcher.Texts[2];
    EXPECT_EQ(catcher.Texts[3], "Please log on to MongoDB");
}

TEST_F(MainFormGuiTest, TheSshPageAsksAboutTheHostKeyAndConnectsThroughTheTunnel) {
    std::unique_ptr<SshServerProcess> ssh;
    try {
        ssh = std::make_unique<SshServerProcess>();
    } catch (const std::exception& error) {
        FAIL() << "The SSH test server did not start: " << error.what();
    }
    TPellucorLogonForm& dialog = main_->LogonDialog();
    QWidget* page = dialog.findChild<QWidget*>(QStringLiteral("tsSource"));
    std::string status;
    MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* shown) {
        if (shown != &dialog) return;
        LogonDialogDriver logon(dialog, *servers_);
        logon.FillSource(kSqlPassword);
        auto* useSsh = page->findChild<QCheckBox*>(QStringLiteral("chkUseSSH"));
        auto* host = page->findChild<QLineEdit*>(QStringLiteral("edSSHHost"));
        EXPECT_FALSE(host->isEnabled()) << "the tunnel's fields wait for the check box";
        QTest::mouseClick(useSsh, Qt::LeftButton);
        EXPECT_TRUE(host->isEnabled());
        host->setText(QStringLiteral("127.0.0.1"));
        page->findChild<QSpinBox*>(QStringLiteral("edtSSHPort"))->setValue(ssh->Port());
        page->findChild<QLineEdit*>(QStringLiteral("edSSHUserName"))->setText(QString::fromStdString(ssh->User()));
        page->findChild<QLineEdit*>(QStringLiteral("edSSHPassword"))->setText(QString::fromStdString(ssh->Password()));
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("edSSHPassword"))->echoMode(), QLineEdit::Password);
        logon.Connect("tsSource");
        status = logon.Status("tsSource").toStdString();
    });
    dialog.Execute();
    ASSERT_FALSE(catcher.Texts.empty());
    EXPECT_NE(catcher.Texts[0].find("Fingerprint for the key received from server: " + ssh->HostKeyFingerprint()),
              std::string::npos)
        << catcher.Texts[0];
    EXPECT_EQ(status, "Connected.");
    EXPECT_EQ(app_->SourceFactory().Logon().Connection().Server, "127.0.0.1");
    EXPECT_NE(app_->SourceFactory().Logon().Connection().Port, servers_->Sql().Port()) << "through the tunnel";
    app_->SourceFactory().Logon().Disconnect();
}

TEST_F(MainFormGuiTest, BothTreesShowTheServersObjectsAfterTheLogon) {
    servers_->RunSql("DemoShop", "create view dbo.big_orders as select * from dbo.orders where total > 100");
    TMongoConnection target;
    target.Host = "127.0.0.1";
    target.Port = servers_->Mongo().Port();
    target.Database = kMongoDatabase;
    target.Open();
    target.RunCommand("{ \"create\": \"archive\" }");

    LogOn();
    auto* tree = main_->findChild<QTreeWidget*>(QStringLiteral("tvSource"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(),
              "sa@127.0.0.1:" + std::to_string(servers_->Sql().Port()) + ":DemoShop");
    EXPECT_EQ(Folder("tvSource", 0)->text(0), QStringLiteral("Tables"));
    EXPECT_EQ(Folder("tvSource", 1)->text(0), QStringLiteral("Views"));
    std::vector<std::string> tables = Children(Folder("tvSource", 0));
    for (const char* table : {"customers", "orders", "products"}) {
        EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end()) << table;
    }
    std::vector<std::string> views = Children(Folder("tvSource", 1));
    EXPECT_NE(std::find(views.begin(), views.end(), "big_orders"), views.end());
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "big_orders"), tables.end()) << "a view is no table";
    auto* schema = main_->findChild<QComboBox*>(QStringLiteral("cbbSchema"));
    EXPECT_EQ(schema->currentText(), QStringLiteral("dbo"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    EXPECT_EQ(Folder("tvTarget", 0)->text(0), QStringLiteral("Collections"));
    std::vector<std::string> collections = Children(Folder("tvTarget", 0));
    EXPECT_NE(std::find(collections.begin(), collections.end(), "archive"), collections.end());
}

TEST_F(MainFormGuiTest, TheSourcePopupShowsDropsAndRefreshesTables) {
    servers_->RunSql("DemoShop", "create table dbo.scratch (id int)");
    LogOn();
    TDBObjectView& view = main_->SourceView();
    EXPECT_FALSE(view.DropTableItem->isEnabled()) << "no table is selected";

    {
        MessageCatcher tables;
        Select("tvSource", Folder("tvSource", 0));
        emit main_->findChild<QTreeWidget*>(QStringLiteral("tvSource"))->itemDoubleClicked(Folder("tvSource", 0), 0);
        EXPECT_EQ(tables.Texts, std::vector<std::string>{"Please select a SQL Server table or view."});
    }

    Select("tvSource", Child(Folder("tvSource", 0), "customers"));
    EXPECT_TRUE(view.DropTableItem->isEnabled());
    EXPECT_TRUE(view.ViewStructItem->isVisible()) << "the table designer shows structures";
    view.ViewDataItem->trigger();
    ASSERT_EQ(Tabs(), std::vector<std::string>{"Source SQL Server: select * from [dbo].[customers]"});
    auto* sql = dynamic_cast<TSqlForm*>(ActiveChild());
    ASSERT_NE(sql, nullptr);
    ASSERT_NE(sql->Model(), nullptr) << sql->StatusText().toStdString();
    EXPECT_GT(sql->Model()->rowCount(), 0);

    Select("tvSource", Child(Folder("tvSource", 0), "scratch"));
    {
        MessageCatcher cancel(QMessageBox::Cancel);
        view.DropTableItem->trigger();
        EXPECT_EQ(cancel.Texts, std::vector<std::string>{"Drop table scratch?"});
    }
    EXPECT_NE(Child(Folder("tvSource", 0), "scratch"), nullptr) << "Cancel keeps the table";
    {
        MessageCatcher ok(QMessageBox::Ok);
        view.DropTableItem->trigger();
    }
    EXPECT_EQ(Child(Folder("tvSource", 0), "scratch"), nullptr) << "the tree was read again";

    servers_->RunSql("DemoShop", "create table dbo.fresh (id int)");
    EXPECT_EQ(Child(Folder("tvSource", 0), "fresh"), nullptr);
    view.RefreshItem->trigger();
    EXPECT_NE(Child(Folder("tvSource", 0), "fresh"), nullptr);
}

TEST_F(MainFormGuiTest, ConvertFromATableOfTheSourceTreeStartsTheWizardOnThatTable) {
    LogOn();
    Select("tvSource", Child(Folder("tvSource", 0), "suppliers"));
    struct Case {
        const char* action;
        const char* page;
    };
    for (const Case& c : {Case{"actTableToCollection", "TOpenTableDlg"}, Case{"actTablesToCollections", "TSelectSourceDBSchemaDlg"}}) {
        SCOPED_TRACE(c.action);
        std::vector<std::string> chosen;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() != QString::fromLatin1(c.page) || !window->isVisible()) continue;
                if (auto* table = window->findChild<QComboBox*>(QStringLiteral("cbbSourceTable"))) {
                    chosen.push_back(table->currentText().toStdString());
                }
                if (auto* list = window->findChild<QTableWidget*>(QStringLiteral("grdTableList"))) {
                    for (int row = 0; row < list->rowCount(); ++row) {
                        if (list->item(row, 0)->checkState() == Qt::Checked) chosen.push_back(list->item(row, 1)->text().toStdString());
                    }
                }
                test::MessageCatcher no(QMessageBox::No);
                window->close();
            }
        });
        watcher.start();
        main_->Action(c.action)->trigger();
        EXPECT_EQ(chosen, std::vector<std::string>{"suppliers"});
    }
}

TEST_F(MainFormGuiTest, TheTargetPopupViewsAndDropsCollections) {
    TMongoConnection target;
    target.Host = "127.0.0.1";
    target.Port = servers_->Mongo().Port();
    target.Database = kMongoDatabase;
    target.Open();
    for (int i = 0; i < 3; ++i) target.Client().Insert("visits", TBsonDocument::FromJson("{\"n\": " + std::to_string(i) + "}"));

    LogOn();
    TMongoObjectView& view = main_->TargetView();
    {
        MessageCatcher nothing;
        view.ViewItem->setEnabled(true);  // as the double-click reaches it with no collection selected
        view.ViewCollection();
        EXPECT_EQ(nothing.Texts, std::vector<std::string>{"Please select a collection."});
    }
    Select("tvTarget", Child(Folder("tvTarget", 0), "visits"));
    EXPECT_TRUE(view.DropItem->isEnabled());
    view.ViewItem->trigger();
    ASSERT_EQ(Tabs(), std::vector<std::string>{" db.visits.find().limit(20)"});
    auto* query = dynamic_cast<TMongoQueryForm*>(ActiveChild());
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->StatusText().startsWith(QStringLiteral("First 3 records in "))) << query->StatusText().toStdString();

    {
        MessageCatcher ok(QMessageBox::Ok);
        view.DropItem->trigger();
        EXPECT_EQ(ok.Texts, std::vector<std::string>{"Drop collection visits?"});
    }
    EXPECT_EQ(Child(Folder("tvTarget", 0), "visits"), nullptr);
    EXPECT_EQ(servers_->Count(kMongoDatabase, "visits"), 0);
}

TEST_F(MainFormGuiTest, LogoffClosesEveryChildWindowAndEmptiesBothTrees) {
    LogOn();
    main_->NewSqlWindow();
    main_->NewMongoQueryWindow();
    main_->NewMongoQueryWindow();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Source SQL Server: Query", "MongoDB:  Query", "MongoDB:  Query"}));

    main_->Logoff();
    Settle();
    EXPECT_TRUE(Tabs().empty());
    EXPECT_TRUE(main_->findChild<QMdiArea*>(QStringLiteral("mdiClient"))->subWindowList().isEmpty());
    EXPECT_FALSE(main_->ChildTabs().isVisible());
    EXPECT_EQ(main_->findChild<QTreeWidget*>(QStringLiteral("tvSource"))->topLevelItemCount(), 0);
    EXPECT_EQ(main_->findChild<QTreeWidget*>(QStringLiteral("tvTarget"))->topLevelItemCount(), 0);
    EXPECT_EQ(main_->findChild<QComboBox*>(QStringLiteral("cbbSchema"))->count(), 0);
    EXPECT_FALSE(main_->SourceView().RefreshItem->isEnabled());
    EXPECT_FALSE(main_->TargetView().RefreshItem->isEnabled());
    EXPECT_FALSE(app_->SourceFactory().Logon().Connection().Connected());
    EXPECT_FALSE(app_->TargetFactory().Connection().IsConnected());
}

/// Text typed into a query window and not saved goes only when the user
/// says so: closing its tab, Logoff and Exit ask Save / Discard / Cancel.
TEST_F(MainFormGuiTest, ChangedQueryTextIsNotDroppedWithoutAsking) {
    LogOn();
    TAppSettings::SetShowLaunch(false);  // the window is shown, the start dialog is not wanted
    main_->show();
    main_->NewMongoQueryWindow();
    main_->NewSqlWindow();
    auto* sql = dynamic_cast<TSqlForm*>(ActiveChild());
    ASSERT_NE(sql, nullptr);
    QPointer<TSqlForm> alive(sql);
    auto* editor = sql->findChild<QsciScintilla*>(QStringLiteral("edtSql"));
    QTest::keyClicks(editor, QStringLiteral("select 42 as answer"));
    const std::string question = "The text of \"Source SQL Server: Query\" has changed. Save it first?";
    const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
        {"closing its tab", [this] { emit main_->ChildTabs().tabCloseRequested(main_->ChildTabs().count() - 1); }},
        {"Logoff", [this] { main_->Action("actLogoff")->trigger(); }},
        {"Exit", [this] { main_->Action("actExit")->trigger(); }},
    };
    for (const auto& [what, gesture] : gestures) {
        SCOPED_TRACE(what);
        MessageCatcher cancel(QMessageBox::Cancel);
        gesture();
        Settle();
        EXPECT_EQ(cancel.Texts, std::vector<std::string>{question});
        ASSERT_FALSE(alive.isNull()) << "Cancel keeps the window";
        EXPECT_EQ(editor->text(), QStringLiteral("select 42 as answer"));
        EXPECT_TRUE(main_->LoggedOn());
        EXPECT_TRUE(main_->isVisible());
    }

    const std::string saved = dirs_.Home() + "/answer.sql";
    sql->ChooseFile = [&saved](bool) { return saved; };
    {
        MessageCatcher save(QMessageBox::Save);
        emit main_->ChildTabs().tabCloseRequested(main_->ChildTabs().count() - 1);
        Settle();
        ASSERT_FALSE(save.Texts.empty());
        EXPECT_EQ(save.Texts.front(), question);
    }
    EXPECT_EQ(ReadFileIfExists(saved).value_or(""), "select 42 as answer");
    EXPECT_TRUE(alive.isNull());

    main_->NewSqlWindow();
    QTest::keyClicks(ActiveChild()->findChild<QsciScintilla*>(QStringLiteral("edtSql")), QStringLiteral("select 1"));
    {
        MessageCatcher discard(QMessageBox::Discard);
        main_->Logoff();
        Settle();
        EXPECT_EQ(discard.Texts, std::vector<std::string>{question});
    }
    EXPECT_TRUE(Tabs().empty());
    EXPECT_FALSE(main_->LoggedOn());
}

/// A blank SQL or MongoDB editor is one menu item away, in the File menu
/// and under the query button, each with its key shown.
TEST_F(MainFormGuiTest, NewQueryWindowsAreInTheMenusWithTheirKeys) {
    LogOn();
    TAppSettings::SetShowLaunch(false);
    main_->show();
    auto texts = [](const QMenu& menu) {
        std::vector<std::string> items;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) items.push_back((action->text() + "\t" + action->shortcut().toString()).toStdString());
        }
        return items;
    };
    const std::string sqlItem = "New SQL Window\tCtrl+E";
    const std::string mongoItem = "New Mongo Query\tCtrl+M";
    const std::vector<std::string> file = texts(*main_->findChild<QMenu*>(QStringLiteral("mnuFile")));
    EXPECT_NE(std::find(file.begin(), file.end(), sqlItem), file.end());
    EXPECT_NE(std::find(file.begin(), file.end(), mongoItem), file.end());
    QMenu* button = main_->findChild<QToolButton*>(QStringLiteral("tbSqlQuery"))->menu();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(texts(*button), (std::vector<std::string>{sqlItem, mongoItem}));

    button->actions().at(0)->trigger();
    button->actions().at(1)->trigger();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    QTest::keyClick(main_.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Source SQL Server: Query", "MongoDB:  Query", "Source SQL Server: Query"}));
}

/// Servers restarted while the window is open: the trees and the query
/// windows go on without a Logoff and Logon, and the status line says what
/// happened.
TEST_F(MainFormGuiTest, TheTreesAndTheMongoWindowGoOnAfterTheServersRestart) {
    LogOn();
    const std::string mongoLost =
        "The connection to MongoDB at 127.0.0.1:" + std::to_string(servers_->Mongo().Port()) + " was lost";
    servers_->RestartSql();
    {
        MessageCatcher none;
        main_->SourceView().RefreshItem->trigger();
        EXPECT_TRUE(none.Texts.empty()) << none.Texts.front();
    }
    std::vector<std::string> tables = Children(Folder("tvSource", 0));
    EXPECT_NE(std::find(tables.begin(), tables.end(), "customers"), tables.end());
    EXPECT_EQ(main_->statusBar()->currentMessage().toStdString(),
              "The connection to SQL Server at 127.0.0.1:" + std::to_string(servers_->Sql().Port()) +
                  " was lost; it was opened again.");

    // The driver checks a connection idle for five seconds before it uses
    // it and quietly opens a new one, so nothing would be lost to tell: the
    // target's connection is used just before its server goes away.
    main_->TargetView().RefreshItem->trigger();
    servers_->RestartMongo();
    main_->NewMongoQueryWindow();
    auto* mongo = dynamic_cast<TMongoQueryForm*>(ActiveChild());
    ASSERT_NE(mongo, nullptr);
    mongo->SetQueryText("db.getCollectionNames()");
    mongo->Run();
    EXPECT_NE(mongo->ResultText().indexOf(QStringLiteral("\"names\"")), -1) << mongo->ResultText().toStdString();
    EXPECT_TRUE(mongo->StatusText().startsWith(QString::fromStdString(mongoLost + "; it was opened again.")))
        << mongo->StatusText().toStdString();

    servers_->RestartMongo();
    {
        MessageCatcher none;
        main_->TargetView().RefreshItem->trigger();
        EXPECT_TRUE(none.Texts.empty()) << none.Texts.front();
    }
    EXPECT_EQ(main_->statusBar()->currentMessage().toStdString(), mongoLost + "; it was opened again.");
    EXPECT_EQ(Folder("tvTarget", 0)->text(0), QStringLiteral("Collections"));
}

/// The main window closed while a conversion runs (Exit, or the close box
/// relayed past the modal wizard) asks whether to stop the run; Yes stops
/// it, and the wizard and then the window close.
TEST_F(MainFormGuiTest, ClosingTheWindowDuringARunAsksWhetherToStopItAndClosesAfterTheWizard) {
    servers_->RunSql("DemoShop", std::string(test::kDigitsSql) + "GO\n" + test::BigTableSql("long_run", 300000));
    LogOn();
    TAppSettings::SetShowLaunch(false);
    main_->show();
    main_->SourceView().RefreshItem->trigger();
    Select("tvSource", Child(Folder("tvSource", 0), "long_run"));

    int asked = 0;
    MessageCatcher answers([&asked](const std::string& text) {
        if (text != "A conversion is running. Stop it and close the wizard?") return QMessageBox::No;
        ++asked;
        return QMessageBox::Yes;
    });
    bool closedDuringRun = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            auto* stop = window->findChild<QPushButton*>(QStringLiteral("btnStop"));
            if (stop != nullptr && stop->isEnabled() && !closedDuringRun) {
                closedDuringRun = true;
                main_->close();
                return;
            }
            auto* next = window->findChild<QPushButton*>(QStringLiteral("btnNext"));
            // Not from this slot: the run a Next starts would hold it, and
            // the timer does not fire again while its slot runs.
            if (next != nullptr && next->isEnabled()) QTimer::singleShot(0, next, [next] { next->click(); });
        }
    });
    watcher.start();
    main_->Action("actTableToCollection")->trigger();
    watcher.stop();
    Settle();

    EXPECT_TRUE(closedDuringRun);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(main_->isVisible()) << "the window closes after the wizard";
    EXPECT_LT(servers_->Count(kMongoDatabase, "long_run"), 300000) << "the run was stopped";
}

TEST_F(MainFormGuiTest, ClosingTheFirstOfThreeTabsActivatesTheLastAndRenamingToBlanksKeepsTheName) {
    LogOn();
    TAppSettings::SetShowLaunch(false);  // the window is shown, the start dialog is not wanted
    main_->show();
    for (int i = 0; i < 3; ++i) main_->NewMongoQueryWindow();
    TMDIPager& pager = main_->Pager();
    main_->ChildTabs().setTabText(0, QStringLiteral("first"));
    main_->ChildTabs().setTabText(2, QStringLiteral("last"));
    pager.ActivatePage(0);
    QWidget* last = nullptr;
    {
        auto* area = main_->findChild<QMdiArea*>(QStringLiteral("mdiClient"));
        last = area->subWindowList().at(2)->widget();
    }
    pager.CloseCurrent();
    Settle();
    EXPECT_EQ(pager.PageCount(), 2);
    EXPECT_EQ(main_->ChildTabs().tabText(main_->ChildTabs().currentIndex()), QStringLiteral("last"));
    EXPECT_EQ(ActiveChild(), last);

    auto rename = [&](const QString& typed) {
        MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edtNewName"))->setText(typed);
            dialog->accept();
        });
        pager.RenameCurrent();
    };
    rename(QStringLiteral("   "));
    EXPECT_EQ(main_->ChildTabs().tabText(main_->ChildTabs().currentIndex()), QStringLiteral("last"));
    rename(QStringLiteral("  orders by day "));
    EXPECT_EQ(main_->ChildTabs().tabText(main_->ChildTabs().currentIndex()), QStringLiteral("orders by day"));
    EXPECT_EQ(last->parentWidget()->windowTitle(), QStringLiteral("orders by day"));
}

TEST_F(MainFormGuiTest, CancellingTheLogonAtStartUpShowsNoStartDialog) {
    MessageCatcher catcher(QMessageBox::Ok, [](QDialog* dialog) { dialog->reject(); });
    main_->show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return catcher.Dialogs > 0 && QApplication::activeModalWidget() == nullptr; }, 5000))
        << "the logon dialog did not come and go";
    Settle();
    EXPECT_EQ(catcher.Dialogs, 1) << "only the logon dialog";
    EXPECT_FALSE(main_->LoggedOn());
    EXPECT_FALSE(main_->Dialogs().StartDialogShown());
    EXPECT_FALSE(main_->Action("actLogoff")->isEnabled());
}

TEST_F(MainFormGuiTest, TheStartDialogListsRecentSessionsAndOpensOneOnItsSummaryPage) {
    LogOn();
    auto session = CustomersToCollectionSession(TConvertGlobalStore::SessionObjectFactory().Get());
    // Two sessions of one name in two folders: the list tells them apart.
    std::filesystem::create_directories(dirs_.File("other"));
    session->SaveToFile(dirs_.File("other/customers.uld"));
    TRecentList(std::string(TTaskSession::kSettingsKey) + "\\TableToCollectionSessions").Add(dirs_.File("other/customers.uld"));
    const std::string file = dirs_.File("customers.uld");
    session->SaveToFile(file);
    TRecentList(std::string(TTaskSession::kSettingsKey) + "\\TableToCollectionSessions").Add(file);

    std::vector<std::string> listed;
    std::string summary;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("TSimpleSummaryDlg") && window->isVisible()) {
                summary = window->findChild<QPlainTextEdit*>(QStringLiteral("memSummary"))->toPlainText().toStdString();
                window->close();
            }
        }
    });
    watcher.start();
    MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* dialog) {
        if (dialog->objectName() != QStringLiteral("TStartTaskDlg")) return;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Start a task - Stilbrook"));
        QMenu* recent = dialog->findChild<QToolButton*>(QStringLiteral("lnkTableSession"))->menu();
        emit recent->aboutToShow();
        for (QAction* item : recent->actions()) listed.push_back(item->text().toStdString());
        ASSERT_FALSE(recent->actions().isEmpty());
        recent->actions().first()->trigger();
    });
    main_->Dialogs().ShowStartDialog();
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.rfind(dirs_.Home(), 0) == 0) folder = "~" + folder.substr(dirs_.Home().size());
    EXPECT_EQ(listed, (std::vector<std::string>{"customers.uld  (" + folder + ")", "customers.uld  (" + folder + "/other)"}));
    EXPECT_NE(summary.find("customers"), std::string::npos) << summary;
}

TEST_F(MainFormGuiTest, DatabaseInformationShowsBothServersAndTheHelpItemsOpenTheirTargets) {
    LogOn();
    std::string info;
    {
        MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* dialog) {
            info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memInfo"))->toPlainText().toStdString();
        });
        main_->Action("actDatabaseInfo")->trigger();
    }
    EXPECT_NE(info.find("System Language: "), std::string::npos) << info;
    EXPECT_NE(info.find("Source DB Version: "), std::string::npos) << info;
    EXPECT_NE(info.find("Dest DB Version: "), std::string::npos) << info;

    main_->Action("actHomepage")->trigger();
    main_->Action("actSupportEmail")->trigger();
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0].rfind("https://", 0), 0u) << opened_[0];
    EXPECT_EQ(opened_[1].rfind("mailto:", 0), 0u) << opened_[1];

    MessageCatcher missing;
    main_->Action("actOpenExceptionFile")->trigger();
    ASSERT_EQ(missing.Texts.size(), 1u);
    EXPECT_NE(missing.Texts[0].find("exception.log does not exist"), std::string::npos) << missing.Texts[0];
}

TEST_F(MainFormGuiTest, TheWindowComesBackWithTheSizeAndTreeWidthItWasClosedWith) {
    main_->resize(900, 640);
    auto* split = main_->findChild<QSplitter*>(QStringLiteral("splMain"));
    split->setSizes({420, 480});
    const QList<int> sizes = split->sizes();
    main_->close();

    TMainForm again(app_->SourceFactory(), app_->TargetFactory());
    EXPECT_EQ(again.size(), QSize(900, 640));
    EXPECT_EQ(again.findChild<QSplitter*>(QStringLiteral("splMain"))->sizes(), sizes);
}

TEST_F(MainFormGuiTest, CheckUpdateSaysPlainlyThatItCannotCheckWithoutNetwork) {
    MessageCatcher catcher;
    main_->Action("actCheckUpdate")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.Texts.empty(); }, 15000)) << "no answer";
    EXPECT_EQ(catcher.Texts[0].rfind("Can not check for a newer version", 0), 0u) << catcher.Texts[0];
}

}  // namespace
}  // namespace stilbrook::test

namespace stilbrook::test {
namespace {

TEST(ExceptionReportTest, AnUnexpectedFailureGetsTheReportAndAServerMessageAMessageBox) {
    std::vector<std::string> reported;
    TExceptionReport::SetHandler([&](const std::string& message) { reported.push_back(message); });
    QWidget window;
    RunUserAction(&window, [] { throw std::logic_error("vector::at out of range"); });
    EXPECT_EQ(reported, std::vector<std::string>{"vector::at out of range"});
    {
        MessageCatcher boxes;
        RunUserAction(&window, [] { throw EStilbrook("Login failed for user 'sa'."); });
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Login failed for user 'sa'."});
    }
    EXPECT_EQ(reported.size(), 1u) << "what the user can act on is no report";
    TExceptionReport::SetHandler({});
}

TEST(ExceptionReportTest, TheReportHoldsTheMessageTheEndOfTheLogAndThePictureOfTheWindow) {
    IsolatedUserDirs dirs;
    QWidget window;
    window.resize(320, 200);
    const std::string log = std::string(TExceptionReportDlg::kLogTailCharacters, 'x') + "last <line> & more";
    TExceptionReportDlg dialog(nullptr, "Convert Has Exception.\n\nSet Value Error <at> row 7", log, window.grab());
    const std::string file = dirs.File("report.html");
    dialog.SaveReport(file);
    std::ifstream in(file);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("Set Value Error &lt;at&gt; row 7"), std::string::npos) << "the message, escaped";
    EXPECT_NE(html.find("last &lt;line&gt; &amp; more"), std::string::npos) << "the end of the log";
    EXPECT_EQ(html.find(std::string(TExceptionReportDlg::kLogTailCharacters + 1, 'x')), std::string::npos)
        << "only the end of a long log";
    EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos) << "the window's picture";
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none) << "a report may hold data: it is the user's alone";
}

}  // namespace
}  // namespace stilbrook::test
