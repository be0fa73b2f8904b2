#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Stilbrook.h"
#include "e2e/E2eServers.h"
#include "gui/LogonDialogDriver.h"
#include "gui/MessageCatcher.h"
#include "sqlserver/TableCreator.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/IsolatedUserDirs.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MainForm.h"
#include "ui/tools/CreateTableDlg.h"
#include "ui/tools/SqlMessageForm.h"
#include "ui/wizard/WizardPageRegistration.h"

namespace stilbrook::test {
namespace {

using Names = std::vector<std::string>;
using TColumns = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kSqlPassword = "Create-Test-1";

/// The main window of the application logged on to both test servers with
/// the demo shop; the dialog's own tests use its source connection.
class CreateTableGuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servers_ = E2eServers::WithDemoShop(kSqlPassword); }
    static void TearDownTestSuite() { servers_.reset(); }

    CreateTableGuiTest() {
        TAppSettings::Load();
        app_ = &TStilbrook::Instance();
        RegisterWizardPages();
        main_ = std::make_unique<TMainForm>(app_->SourceFactory(), app_->TargetFactory());
        main_->resize(1280, 800);
        LogOn();
    }
    ~CreateTableGuiTest() override {
        dialog_.reset();
        creator_.reset();
        main_.reset();
        TApp::FreeInstance();
    }

    void LogOn() {
        MessageCatcher catcher(QMessageBox::Ok, [](QDialog* dialog) {
            if (dialog->objectName() != QStringLiteral("TPellucorLogonForm")) return;
            LogonDialogDriver(*dialog, *servers_).LogOnBoth(kSqlPassword, "shop");
        });
        main_->Logon();
        if (!main_->LoggedOn()) throw std::runtime_error("the logon dialog did not log on");
    }

    TUniDBDictionary& Dictionary() { return dynamic_cast<TUniDBDictionary&>(app_->SourceFactory().Dictionary()); }

    /// The dialog for a new table, as the tree's Create Table fills it, shown
    /// (not modally) and active.
    TCreateTableDlg& NewDialog(const TColumns& columns = {}) {
        creator_ = app_->SourceFactory().NewTableCreator();
        dialog_ = std::make_unique<TCreateTableDlg>(main_.get());
        dialog_->UseCreator(*creator_);
        dialog_->ShowSchemas(Dictionary());
        dialog_->SetTableName("");
        dialog_->SetColumns(columns);
        dialog_->FillColumns();
        dialog_->show();
        dialog_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
        return *dialog_;
    }
    template <class T>
    static T* On(QWidget* form, const char* name) {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void Click(QWidget* form, const char* button) {
        QTest::mouseClick(On<QAbstractButton>(form, button), Qt::LeftButton);
    }
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text, Qt::MatchExactly);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
        grid->item(row, column)->setText(text);
    }
    static void Tick(QTableWidget* grid, int row, int column, bool on) {
        grid->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static bool Ticked(QTableWidget* grid, int row, int column) {
        return grid->item(row, column)->checkState() == Qt::Checked;
    }
    static Names Column(QTableWidget* grid, int column) {
        Names texts;
        for (int row = 0; row < grid->rowCount(); ++row) texts.push_back(grid->item(row, column)->text().toStdString());
        return texts;
    }
    static Names Headers(QTableWidget* grid) {
        Names headers;
        for (int i = 0; i < grid->columnCount(); ++i) {
            headers.push_back(grid->horizontalHeaderItem(i)->text().toStdString());
        }
        return headers;
    }
    static void SelectRow(QTableWidget* grid, int row) {
        grid->clearSelection();
        grid->setCurrentCell(row, 0);
    }
    /// The tables of the tree's "Tables" folder.
    Names TreeTables() const {
        QTreeWidgetItem* tables = main_->findChild<QTreeWidget*>(QStringLiteral("tvSource"))->topLevelItem(0)->child(0);
        Names names;
        for (int i = 0; i < tables->childCount(); ++i) names.push_back(tables->child(i)->text(0).toStdString());
        return names;
    }
    void SelectTable(const char* table) {
        auto* tree = main_->findChild<QTreeWidget*>(QStringLiteral("tvSource"));
        QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
        for (int i = 0; i < tables->childCount(); ++i) {
            if (tables->child(i)->text(0) == QString::fromLatin1(table)) tree->setCurrentItem(tables->child(i));
        }
    }

    static std::unique_ptr<E2eServers> servers_;
    IsolatedUserDirs dirs_;
    TStilbrook* app_ = nullptr;
    std::unique_ptr<TMainForm> main_;
    std::unique_ptr<TTableCreator> creator_;
    std::unique_ptr<TCreateTableDlg> dialog_;
};

std::unique_ptr<E2eServers> CreateTableGuiTest::servers_;

/// One step of a user mending a design: what they change, then OK, the one
/// message that follows and where the dialog puts them.
struct CheckStep {
    const char* Change;
    std::function<void(TCreateTableDlg&)> Apply;
    std::string Message;
    const char* Focus;
    int Row;
    int Column;
};

TEST_F(CreateTableGuiTest, OkChecksTheDesignInOrderAndPutsTheUserWhereTheFaultIs) {
    TCreateTableDlg& dialog = NewDialog();
    QTableWidget* columns = On<QTableWidget>(&dialog, "grdColumns");
    QTableWidget* indexes = On<QTableWidget>(&dialog, "grdIndexes");
    auto* pages = On<QTabWidget>(&dialog, "pgcDesign");
    auto name = [&](const char* text) { On<QLineEdit>(&dialog, "edtTableName")->setText(QString::fromLatin1(text)); };
    const std::vector<CheckStep> steps = {
        {"nothing typed", [](TCreateTableDlg&) {}, "Please input Table Name", "edtTableName", -1, -1},
        {"a name with a blank", [&](TCreateTableDlg&) { name("order lines"); },
         "Table Name can not contain char \"    \".", "edtTableName", -1, -1},
        {"a good name, no columns",
         [&](TCreateTableDlg& d) {
             name("gui_checks");
             pages->setCurrentIndex(1);
         },
         "No Field, Please add", "grdColumns", -1, -1},
        {"three empty rows",
         [&](TCreateTableDlg& d) {
             for (int i = 0; i < 3; ++i) Click(&d, "btnInsertColumn");
         },
         "Please input Field Name, Row: 1", "grdColumns", 0, 0},
        {"names id, qty, id",
         [&](TCreateTableDlg&) {
             SetCell(columns, 0, 0, "id");
             SetCell(columns, 1, 0, "qty");
             SetCell(columns, 2, 0, " id ");
         },
         "Please select Data Type, Row: 1", "grdColumns", 0, 1},
        {"types for all three",
         [&](TCreateTableDlg&) {
             SetCell(columns, 0, 1, "int");
             SetCell(columns, 1, 1, "int");
             SetCell(columns, 2, 1, "bigint");
         },
         "Duplicate column name \"id\" at row 1 and row 3", "grdColumns", 2, 0},
        {"row 3 renamed to a text key",
         [&](TCreateTableDlg&) {
             SetCell(columns, 2, 0, "note");
             SetCell(columns, 2, 1, "ntext");
             Tick(columns, 2, TCreateTableDlg::kNotNull, true);
             Tick(columns, 2, TCreateTableDlg::kPrimaryKey, true);
         },
         "can not set primary key to data type ntext", "grdColumns", 2, 1},
        {"an empty index row",
         [&](TCreateTableDlg& d) {
             pages->setCurrentIndex(1);
             Click(&d, "btnInsertIndex");
         },
         "Please input Index Name, Row: 1", "grdIndexes", 0, 0},
        {"an index name with a blank", [&](TCreateTableDlg&) { SetCell(indexes, 0, 0, "ix qty"); },
         "Index Name can not contain char \"    \". Row: 1", "grdIndexes", 0, 0},
        {"a good index name", [&](TCreateTableDlg&) { SetCell(indexes, 0, 0, "ix_qty"); },
         "Please input Columns, Row: 1", "grdIndexes", 0, 1},
        {"a second index of the same name",
         [&](TCreateTableDlg& d) {
             SetCell(indexes, 0, 1, "qty");
             Click(&d, "btnInsertIndex");
             SetCell(indexes, 1, 0, "IX_QTY");
             SetCell(indexes, 1, 1, "id");
         },
         "Duplicate index name \"IX_QTY\" at row 1 and row 2", "grdIndexes", 1, 0},
    };
    for (const CheckStep& step : steps) {
        step.Apply(dialog);
        MessageCatcher catcher;
        Click(&dialog, "btnOK");
        EXPECT_EQ(catcher.Texts, Names{step.Message}) << step.Change;
        // The widget that has the focus whenever the dialog is the active window.
        QWidget* focus = dialog.focusWidget();
        ASSERT_NE(focus, nullptr) << step.Change;
        EXPECT_EQ(focus->objectName().toStdString(), step.Focus) << step.Change;
        if (auto* grid = qobject_cast<QTableWidget*>(focus); grid != nullptr && step.Row >= 0) {
            EXPECT_EQ(pages->currentWidget(), grid->parentWidget()) << step.Change << ": its page is shown";
            EXPECT_EQ(grid->currentRow(), step.Row) << step.Change;
            EXPECT_EQ(grid->currentColumn(), step.Column) << step.Change;
        }
        EXPECT_TRUE(dialog.isVisible()) << step.Change;
    }
    EXPECT_FALSE(Ticked(columns, 2, TCreateTableDlg::kPrimaryKey)) << "a text column cannot stay in the key";
    EXPECT_TRUE(Ticked(columns, 2, TCreateTableDlg::kNotNull));
    EXPECT_FALSE(dialog.Result());
    const Names tables = Dictionary().GetTables("dbo");
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "gui_checks"), tables.end()) << "nothing was created";
}

TEST_F(CreateTableGuiTest, TheDialogOffersTheCreatorsTypesAndTheFieldTypeModeSetsAndRestoresEveryRow) {
    TCreateTableDlg& dialog = NewDialog({{"id", "int"}, {"full name", "varchar(40)"}, {"note", ""}, {"id", "bigint"}});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Table"));
    QTableWidget* columns = On<QTableWidget>(&dialog, "grdColumns");
    EXPECT_EQ(Headers(columns),
              (Names{"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increment"}));
    EXPECT_EQ(Headers(On<QTableWidget>(&dialog, "grdIndexes")), (Names{"Index Name", "Columns", "Index Type"}));
    for (int column = 0; column < columns->columnCount(); ++column) EXPECT_FALSE(columns->isColumnHidden(column));
    auto* pages = On<QTabWidget>(&dialog, "pgcDesign");
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Columns"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Indexes"));
    EXPECT_TRUE(pages->isTabVisible(1));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(On<QComboBox>(&dialog, "cbbSchema")->currentText(), QStringLiteral("dbo"));
    EXPECT_TRUE(On<QComboBox>(&dialog, "cbbSchema")->isVisible());
    for (const char* button : {"btnInsertColumn", "btnInsertIndex"}) {
        EXPECT_EQ(On<QWidget>(&dialog, button)->toolTip(), QStringLiteral("Insert Column")) << button;
    }
    for (const char* button : {"btnDeleteColumn", "btnDeleteIndex"}) {
        EXPECT_EQ(On<QWidget>(&dialog, button)->toolTip(), QStringLiteral("Delete Column")) << button;
    }
    EXPECT_FALSE(On<QWidget>(&dialog, "pnlSql")->isVisible()) << "the SQL panel waits for View SQL";

    // The rows as the creator names them; a second "id" is numbered.
    EXPECT_EQ(Column(columns, 0), (Names{"id", "full_name", "note", "id_001"}));
    EXPECT_EQ(Column(columns, 1), (Names{"int", "varchar(40)", "nvarchar(255)", "bigint"}));
    auto* mode = On<QComboBox>(&dialog, "cbbFieldTypeMode");
    Names modes;
    for (int i = 0; i < mode->count(); ++i) modes.push_back(mode->itemText(i).toStdString());
    EXPECT_EQ(modes, (Names{"Auto Detect", "nvarchar(255)", "[n]text, [n]varchar(max)"}));
    EXPECT_EQ(mode->currentText(), QStringLiteral("Auto Detect"));

    Choose(mode, QStringLiteral("nvarchar(255)"));
    EXPECT_EQ(Column(columns, 1), Names(4, "nvarchar(255)"));
    Choose(mode, QStringLiteral("[n]text, [n]varchar(max)"));
    EXPECT_EQ(Column(columns, 1), Names(4, "nvarchar(MAX)"));
    Choose(mode, QStringLiteral("Auto Detect"));
    EXPECT_EQ(Column(columns, 1), (Names{"int", "varchar(40)", "nvarchar(255)", "bigint"}));

    // The type cell edits through a drop-down of the creator's types that also takes typed text.
    columns->setCurrentCell(0, 1);
    columns->editItem(columns->item(0, 1));
    auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEditable());
    EXPECT_EQ(editor->count(), static_cast<int>(creator_->DataTypes.size()));
    EXPECT_EQ(editor->currentText(), QStringLiteral("int"));
}

TEST_F(CreateTableGuiTest, GridRowsAreInsertedAfterTheSelectionDeletedWithItAndNotNullTakesKeyAndIdentity) {
    TCreateTableDlg& dialog = NewDialog({{"a", "int"}, {"b", "int"}, {"c", "int"}});
    QTableWidget* columns = On<QTableWidget>(&dialog, "grdColumns");
    SelectRow(columns, 0);
    Click(&dialog, "btnInsertColumn");
    EXPECT_EQ(Column(columns, 0), (Names{"a", "", "b", "c"}));
    EXPECT_EQ(columns->currentRow(), 1) << "the new row is the current one";
    SelectRow(columns, 2);
    Click(&dialog, "btnDeleteColumn");
    EXPECT_EQ(Column(columns, 0), (Names{"a", "", "c"}));

    for (int flag : {TCreateTableDlg::kNotNull, TCreateTableDlg::kPrimaryKey, TCreateTableDlg::kAutoIncrement}) {
        Tick(columns, 0, flag, true);
        Tick(columns, 2, flag, true);
    }
    // A click in the cell, as a user unticks it.
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, {},
                      columns->visualItemRect(columns->item(0, TCreateTableDlg::kNotNull)).center());
    EXPECT_FALSE(Ticked(columns, 0, TCreateTableDlg::kNotNull));
    EXPECT_FALSE(Ticked(columns, 0, TCreateTableDlg::kPrimaryKey));
    EXPECT_FALSE(Ticked(columns, 0, TCreateTableDlg::kAutoIncrement));
    EXPECT_TRUE(Ticked(columns, 2, TCreateTableDlg::kPrimaryKey)) << "other rows keep theirs";
    Tick(columns, 2, TCreateTableDlg::kPrimaryKey, false);
    EXPECT_TRUE(Ticked(columns, 2, TCreateTableDlg::kNotNull)) << "only Not Null takes the others with it";

    QTableWidget* indexes = On<QTableWidget>(&dialog, "grdIndexes");
    On<QTabWidget>(&dialog, "pgcDesign")->setCurrentIndex(1);
    {
        MessageCatcher none;
        Click(&dialog, "btnDeleteIndex");
        EXPECT_TRUE(none.Texts.empty()) << "an empty grid has nothing to delete";
    }
    Click(&dialog, "btnInsertIndex");
    EXPECT_EQ(indexes->rowCount(), 1);
    indexes->clearSelection();
    {
        MessageCatcher catcher;
        Click(&dialog, "btnDeleteIndex");
        EXPECT_EQ(catcher.Texts, Names{"Please select the INDEX you want to delete."});
    }
    EXPECT_EQ(indexes->rowCount(), 1);
    On<QTabWidget>(&dialog, "pgcDesign")->setCurrentIndex(0);
    columns->clearSelection();
    {
        MessageCatcher catcher;
        Click(&dialog, "btnDeleteColumn");
        EXPECT_EQ(catcher.Texts, Names{"Please select the COLUMN you want to delete."});
    }
    EXPECT_EQ(columns->rowCount(), 3);
}

TEST_F(CreateTableGuiTest, ViewSqlShowsTheCreatorsStatementsAndViewFormGoesBack) {
    TCreateTableDlg& dialog = NewDialog({{"id", "int"}, {"title", "nvarchar(80)"}});
    On<QLineEdit>(&dialog, "edtTableName")->setText(QStringLiteral(" books "));
    QTableWidget* columns = On<QTableWidget>(&dialog, "grdColumns");
    for (int flag : {TCreateTableDlg::kNotNull, TCreateTableDlg::kPrimaryKey, TCreateTableDlg::kAutoIncrement}) {
        Tick(columns, 0, flag, true);
    }
    SetCell(columns, 1, TCreateTableDlg::kDefault, "untitled");
    QTableWidget* indexes = On<QTableWidget>(&dialog, "grdIndexes");
    Click(&dialog, "btnInsertIndex");
    SetCell(indexes, 0, 0, "ix_title");
    SetCell(indexes, 0, 1, "title");
    SetCell(indexes, 0, 2, "UNIQUE");

    auto* view = On<QToolButton>(&dialog, "btnView");
    EXPECT_EQ(view->text(), QStringLiteral("View Form"));
    Names items;
    for (QAction* item : view->menu()->actions()) items.push_back(item->text().toStdString());
    EXPECT_EQ(items, (Names{"View SQL", "View Form"}));
    view->menu()->actions()[0]->trigger();
    EXPECT_EQ(view->text(), QStringLiteral("View SQL"));
    EXPECT_TRUE(On<QWidget>(&dialog, "pnlSql")->isVisible());
    // Alone in a unique index, title cannot be null either.
    EXPECT_EQ(dialog.SqlText().toStdString(),
              "create table [dbo].[books] (\r\n"
              "[id] int not null  IDENTITY,\r\n"
              "[title] nvarchar(80) DEFAULT 'untitled'  not null ,\r\n"
              "CONSTRAINT pk_books PRIMARY KEY([id])\r\n"
              ")\r\n"
              "create unique index ix_title on [dbo].[books] ([title])\r\n");
    view->menu()->actions()[1]->trigger();
    EXPECT_EQ(view->text(), QStringLiteral("View Form"));
    EXPECT_TRUE(On<QWidget>(&dialog, "grdColumns")->isVisible());
    EXPECT_FALSE(On<QWidget>(&dialog, "pnlSql")->isVisible());
}

TEST_F(CreateTableGuiTest, CreateTableFromTheTreeCreatesTheTableWhichTheTreeThenShows) {
    TDBObjectView& view = main_->SourceView();
    ASSERT_TRUE(view.CreateTableItem->isVisible());
    ASSERT_TRUE(view.CreateTableItem->isEnabled());
    EXPECT_EQ(view.CreateTableItem->toolTip(), QStringLiteral("Create New Table"));
    std::vector<std::pair<std::string, std::string>> messages;  // text, first line of the SQL
    std::vector<std::string> serverMessages;
    bool stayedOpen = false;
    auto design = [&](QDialog* shown) {
        if (auto* form = dynamic_cast<TSqlMessageForm*>(shown)) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Sql Message"));
            EXPECT_FALSE(form->IsError());
            messages.emplace_back(form->MessageText().toStdString(), form->SqlText().toStdString());
            serverMessages.push_back(form->ServerMessage().toStdString());
            Click(form, "btnClose");
            return;
        }
        auto* dialog = dynamic_cast<TCreateTableDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ColumnGrid().rowCount(), 0) << "a new table starts empty";
        On<QLineEdit>(dialog, "edtTableName")->setText(QStringLiteral("gui_books"));
        QTableWidget* columns = On<QTableWidget>(dialog, "grdColumns");
        Click(dialog, "btnInsertColumn");
        Click(dialog, "btnInsertColumn");
        SetCell(columns, 0, 0, "book_id");
        SetCell(columns, 0, 1, "int");
        for (int flag : {TCreateTableDlg::kNotNull, TCreateTableDlg::kPrimaryKey, TCreateTableDlg::kAutoIncrement}) {
            Tick(columns, 0, flag, true);
        }
        SetCell(columns, 1, 0, "title");
        SetCell(columns, 1, 1, "nvarchar(80)");
        Click(dialog, "btnInsertIndex");
        SetCell(On<QTableWidget>(dialog, "grdIndexes"), 0, 0, "ix_title");
        SetCell(On<QTableWidget>(dialog, "grdIndexes"), 0, 1, "title");
        SetCell(On<QTableWidget>(dialog, "grdIndexes"), 0, 2, "NON_UNIQUE");
        Click(dialog, "btnOK");
        stayedOpen = dialog->isVisible();
    };
    {
        MessageCatcher catcher(QMessageBox::Ok, design);
        view.CreateTableItem->trigger();
        EXPECT_TRUE(catcher.Texts.empty()) << catcher.Texts.front();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Table created.");
    EXPECT_EQ(serverMessages.back(), "");
    EXPECT_EQ(messages[0].second.substr(0, messages[0].second.find('\r')), "create table [dbo].[gui_books] (");
    EXPECT_NE(messages[0].second.find("create index ix_title on [dbo].[gui_books] ([title])"), std::string::npos);
    EXPECT_FALSE(stayedOpen) << "the dialog closes once the table is created";
    const Names tables = TreeTables();
    EXPECT_NE(std::find(tables.begin(), tables.end(), "gui_books"), tables.end()) << "the tree was read again";
    auto info = Dictionary().GetTableInfo("dbo", "gui_books");
    EXPECT_EQ(info->Columns, (Names{"book_id", "title"}));
    EXPECT_EQ(info->PrimaryKey.Lines(), Names{"book_id=-1"});
    EXPECT_EQ(info->Identity.Lines(), Names{"book_id=-1"});
    EXPECT_EQ(info->IndexColumns.Lines(), Names{"ix_title=title"});

    // The same design again: the server refuses, the statements are shown
    // with its message and the design stays for mending.
    messages.clear();
    {
        MessageCatcher catcher(QMessageBox::Ok, design);
        view.CreateTableItem->trigger();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Table create failed.");
    EXPECT_NE(serverMessages.back().find("gui_books"), std::string::npos) << serverMessages.back();
    EXPECT_NE(messages[0].second.find("create table [dbo].[gui_books]"), std::string::npos);
    EXPECT_TRUE(stayedOpen);
}

TEST_F(CreateTableGuiTest, ViewTableStructShowsATableOfTheSchemaAndOkOnlyCloses) {
    TDBObjectView& view = main_->SourceView();
    const Names before = Dictionary().GetTables("dbo");
    SelectTable("customers");
    ASSERT_TRUE(view.ViewStructItem->isVisible());
    ASSERT_TRUE(view.ViewStructItem->isEnabled());
    bool closed = false;
    MessageCatcher catcher(QMessageBox::Ok, [&](QDialog* shown) {
        auto* dialog = dynamic_cast<TCreateTableDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->ViewOnly());
        EXPECT_EQ(On<QLineEdit>(dialog, "edtTableName")->text(), QStringLiteral("customers"));
        EXPECT_EQ(On<QComboBox>(dialog, "cbbSchema")->currentText(), QStringLiteral("dbo"));
        for (const char* button : {"btnInsertColumn", "btnDeleteColumn", "btnInsertIndex", "btnDeleteIndex"}) {
            EXPECT_TRUE(On<QWidget>(dialog, button)->isHidden()) << button;
        }
        QTableWidget* columns = &dialog->ColumnGrid();
        EXPECT_EQ(Column(columns, 0), (Names{"customer_id", "first_name", "last_name", "email", "city", "country",
                                             "birth_date", "vip", "credit_limit", "created_at", "notes",
                                             "external_id"}));
        EXPECT_EQ(columns->item(0, 1)->text(), QStringLiteral("int"));
        EXPECT_EQ(columns->item(1, 1)->text(), QStringLiteral("nvarchar(50)"));
        for (int flag : {TCreateTableDlg::kNotNull, TCreateTableDlg::kPrimaryKey, TCreateTableDlg::kAutoIncrement}) {
            EXPECT_TRUE(Ticked(columns, 0, flag)) << flag;
        }
        EXPECT_TRUE(Ticked(columns, 1, TCreateTableDlg::kNotNull));
        EXPECT_FALSE(Ticked(columns, 1, TCreateTableDlg::kPrimaryKey));
        EXPECT_FALSE(Ticked(columns, 3, TCreateTableDlg::kNotNull)) << "email may be null";
        Click(dialog, "btnOK");
        closed = !dialog->isVisible();
    });
    view.ViewStructItem->trigger();
    EXPECT_TRUE(closed) << "OK closes the viewer";
    EXPECT_EQ(catcher.Dialogs, 1) << "no statement was run, so no message form";
    EXPECT_TRUE(catcher.Texts.empty());
    EXPECT_EQ(Dictionary().GetTables("dbo"), before);
}

TEST_F(CreateTableGuiTest, TheViewerShowsATableIndexesWithTheirKinds) {
    servers_->RunSql("DemoShop",
                     "create table dbo.gui_indexed (id int primary key, code char(4) not null, region char(2), "
                     "note nvarchar(20) default 'none')\nGO\n"
                     "create unique index ux_code on dbo.gui_indexed (code)\nGO\n"
                     "create index ix_region_code on dbo.gui_indexed (region, code)\nGO\n");
    auto info = Dictionary().GetTableInfo("dbo", "gui_indexed");
    creator_ = app_->SourceFactory().NewTableCreator();
    TCreateTableDlg dialog(main_.get());
    dialog.UseCreator(*creator_);
    dialog.SetViewOnly(true);
    dialog.ShowSchemas(Dictionary());
    dialog.ShowTable(*info);
    QTableWidget& indexes = dialog.IndexGrid();
    ASSERT_EQ(indexes.rowCount(), 2);
    std::vector<Names> rows;
    for (int row = 0; row < indexes.rowCount(); ++row) {
        rows.push_back({indexes.item(row, 0)->text().toStdString(), indexes.item(row, 1)->text().toStdString(),
                        indexes.item(row, 2)->text().toStdString()});
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<Names>{{"ix_region_code", "region,code", "NON_UNIQUE"},
                                        {"ux_code", "code", "UNIQUE"}}));
    EXPECT_NE(dialog.ColumnGrid().item(3, TCreateTableDlg::kDefault)->text().indexOf(QStringLiteral("none")), -1);
}

TEST_F(CreateTableGuiTest, TheDialogComesBackWithTheSizeAndColumnWidthsItWasClosedWith) {
    {
        TCreateTableDlg& dialog = NewDialog({{"id", "int"}});
        dialog.resize(1010, 610);
        dialog.ColumnGrid().horizontalHeader()->resizeSection(TCreateTableDlg::kDataType, 251);
        dialog.IndexGrid().horizontalHeader()->resizeSection(TCreateTableDlg::kIndexName, 173);
        Click(&dialog, "btnCancel");
        EXPECT_FALSE(dialog.isVisible());
    }
    TCreateTableDlg& again = NewDialog();
    EXPECT_EQ(again.size(), QSize(1010, 610));
    EXPECT_EQ(again.ColumnGrid().horizontalHeader()->sectionSize(TCreateTableDlg::kDataType), 251);
    EXPECT_EQ(again.IndexGrid().horizontalHeader()->sectionSize(TCreateTableDlg::kIndexName), 173);
}

}  // namespace
}  // namespace stilbrook::test
