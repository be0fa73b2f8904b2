#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Qsci/qsciscintilla.h>

#include "e2e/E2eServers.h"
#include "gui/MessageCatcher.h"
#include "session/RecentList.h"
#include "support/IsolatedUserDirs.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/UniConnection.h"
#include "ui/query/BlueColumnDelegate.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/SqlForm.h"

namespace stilbrook::test {
namespace {

constexpr const char* kSqlPassword = "Sql-Window-1";

/// An SQL window on the demo shop of the SQL Server stand-in.
class SqlFormGuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servers_ = E2eServers::WithDemoShop(kSqlPassword); }
    static void TearDownTestSuite() { servers_.reset(); }

    SqlFormGuiTest() {
        connection_.Server = "127.0.0.1";
        connection_.Port = servers_->Sql().Port();
        connection_.Database = "DemoShop";
        connection_.Username = "sa";
        connection_.Password = kSqlPassword;
        connection_.Connect();
        form_ = std::make_unique<TSqlForm>(connection_, helper_);
        form_->resize(900, 600);
        form_->show();
    }

    static std::unique_ptr<E2eServers> servers_;
    TUniConnection connection_;
    TMsSqlDBHelper helper_;
    std::unique_ptr<TSqlForm> form_;
};

std::unique_ptr<E2eServers> SqlFormGuiTest::servers_;

TEST_F(SqlFormGuiTest, ASelectFillsTheGridWithItsCountAndElapsedTime) {
    form_->SetSql("select customer_id, first_name from dbo.customers where customer_id <= 40");
    form_->Run();
    ASSERT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();
    ASSERT_NE(form_->Model(), nullptr);
    EXPECT_EQ(form_->Model()->rowCount(), 40);
    EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("40 record(s)  "))) << form_->StatusText().toStdString();
    EXPECT_TRUE(form_->StatusText().endsWith(QStringLiteral(" second(s)")));
}

TEST_F(SqlFormGuiTest, AScriptShowsItsProgressEachThousandRowsAndEndsWithTheTotal) {
    servers_->RunSql("DemoShop", "create table dbo.counter (id int primary key, hits int)");
    std::string fill;
    for (int i = 1; i <= 2500; ++i) fill += "insert into dbo.counter values (" + std::to_string(i) + ", 0);\n";
    servers_->RunSql("DemoShop", fill);
    std::string updates;
    for (int i = 1; i <= 2500; ++i) updates += "update dbo.counter set hits = 1 where id = " + std::to_string(i) + ";\n";

    std::vector<std::string> shown;
    auto* memo = form_->findChild<QPlainTextEdit*>(QStringLiteral("memInfo"));
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] { shown.push_back(memo->toPlainText().toStdString()); });
    form_->SetSql(updates);
    form_->Run();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Executing... 1000 Affected"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Executing... 2000 Affected"), shown.end());
    EXPECT_TRUE(form_->ShowsMessages());
    EXPECT_TRUE(form_->MessageText().startsWith(QStringLiteral("2500 Affected\n"))) << form_->MessageText().toStdString();
    servers_->RunSql("DemoShop", "drop table dbo.counter");
}

TEST_F(SqlFormGuiTest, AFailingStatementShowsInRedAndTheNextRunWorks) {
    form_->SetSql("update dbo.no_such_table set x = 1");
    form_->Run();
    EXPECT_TRUE(form_->ShowsMessages());
    ASSERT_FALSE(form_->FailureLines().isEmpty());
    EXPECT_TRUE(form_->FailureLines().first().contains(QStringLiteral("no_such_table")))
        << form_->FailureLines().first().toStdString();

    form_->SetSql("select count(*) from dbo.products");
    form_->Run();
    EXPECT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();
    EXPECT_TRUE(form_->FailureLines().isEmpty());
}

TEST_F(SqlFormGuiTest, ADefinitionIsSubstitutedBeforeTheScriptRuns) {
    form_->SetSql("-- DEFINE wanted = 7\nselect first_name from dbo.customers where customer_id = &&wanted");
    form_->Run();
    ASSERT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();
    ASSERT_EQ(form_->Model()->rowCount(), 1);
    EXPECT_EQ(form_->Model()->data(form_->Model()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Quentin"));
}

TEST_F(SqlFormGuiTest, WithASelectionOnlyTheSelectedTextRuns) {
    form_->SetSql("select customer_id from dbo.customers\nselect customer_id from dbo.customers where customer_id = 3");
    auto* editor = form_->findChild<QsciScintilla*>(QStringLiteral("edtSql"));
    editor->setSelection(1, 0, 1, editor->lineLength(1));
    form_->Run();
    ASSERT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();
    ASSERT_EQ(form_->Model()->rowCount(), 1);
    EXPECT_EQ(form_->Model()->data(form_->Model()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("3"));
}

/// Clicks on a result grid where a user would: a column title, a row
/// number, a cell, the top-left corner.
struct GridClicks {
    TPanDBGrid* grid;

    void Title(int column) const {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    }
    void RowNumber(int row) const {
        QHeaderView* header = grid->verticalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2));
    }
    void Cell(int row, int column) const {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    void Corner() const { grid->findChild<QAbstractButton*>()->click(); }
    /// Whether the cell's background, away from its text, is the picked blue.
    bool ShowsBlue(int row, int column) const {
        QImage picture = grid->viewport()->grab().toImage();
        QRect cell = grid->visualRect(grid->model()->index(row, column));
        return picture.pixelColor(cell.left() + 2, cell.top() + 2) == TBlueColumnDelegate::Blue();
    }
};

TEST_F(SqlFormGuiTest, EachGestureSetsItsSelectionModeAndItsDisplay) {
    form_->SetSql("select customer_id, first_name, email from dbo.customers where customer_id <= 3 order by customer_id");
    form_->Run();
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    auto* grid = form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"));
    GridClicks click{grid};
    using TMode = TDBGridSelectOptions::TMode;
    auto mode = [&] { return grid->SelectOptions().Mode; };
    auto blue = [&] { return std::vector<bool>{click.ShowsBlue(1, 0), click.ShowsBlue(1, 1), click.ShowsBlue(1, 2)}; };
    EXPECT_EQ(mode(), TMode::None);
    EXPECT_EQ(blue(), (std::vector<bool>{false, false, false}));

    click.Title(1);
    EXPECT_EQ(mode(), TMode::Column);
    EXPECT_EQ(grid->SelectOptions().Column, 1);
    EXPECT_EQ(blue(), (std::vector<bool>{false, true, false}));

    click.RowNumber(2);
    EXPECT_EQ(mode(), TMode::Row);
    EXPECT_EQ(grid->SelectOptions().RecNo, 2);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(blue(), (std::vector<bool>{false, false, false}));

    click.Cell(1, 2);
    EXPECT_EQ(mode(), TMode::Cell);
    EXPECT_EQ(grid->SelectOptions().Column, 2);
    EXPECT_EQ(grid->SelectOptions().RecNo, 1);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectItems);

    click.Corner();
    EXPECT_EQ(mode(), TMode::All);
    EXPECT_EQ(blue(), (std::vector<bool>{true, true, true}));

    form_->Run();
    EXPECT_EQ(mode(), TMode::None) << "a new result forgets the pick";
}

TEST_F(SqlFormGuiTest, CopyGivesWhatIsPickedColumnRowCellOrEverything) {
    form_->SetSql("select customer_id, email from dbo.customers where customer_id in (1, 2, 11) order by customer_id");
    form_->Run();
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    GridClicks click{form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"))};
    auto copy = [&] {
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        form_->CopyFromGrid();
        return QApplication::clipboard()->text().toStdString();
    };
    EXPECT_EQ(copy(), "untouched") << "nothing picked copies nothing";
    click.Title(1);
    EXPECT_EQ(copy(), "email\r\ncustomer1@example.org\r\ncustomer2@example.org\r\n\r\n") << "NULL copies as nothing";
    click.RowNumber(1);
    EXPECT_EQ(copy(), "2\tcustomer2@example.org");
    click.Cell(0, 1);
    EXPECT_EQ(copy(), "customer1@example.org");
    click.Corner();
    EXPECT_EQ(copy(), "customer_id\temail\r\n1\tcustomer1@example.org\r\n2\tcustomer2@example.org\r\n11\t\r\n");
}

TEST_F(SqlFormGuiTest, TheChosenFontBecomesTheGridsAndPasteWaitsForAnEditableGrid) {
    QFont wanted(QStringLiteral("Monospace"), 17);
    form_->ChooseFont = [&](const QFont&) { return std::optional<QFont>(wanted); };
    auto* font = form_->findChild<QAction*>(QStringLiteral("actGridFont"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->text(), QStringLiteral("Font"));
    font->trigger();
    EXPECT_EQ(form_->GridFont().pointSize(), 17);
    form_->ChooseFont = [](const QFont&) { return std::optional<QFont>(); };
    font->trigger();
    EXPECT_EQ(form_->GridFont().pointSize(), 17) << "a cancelled dialog keeps the font";

    auto* paste = form_->findChild<QAction*>(QStringLiteral("actPasteToGrid"));
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->text(), QStringLiteral("Paste"));
    EXPECT_EQ(paste->toolTip(), QStringLiteral("Paste To Grid"));
    form_->SetSql("select o.order_id, c.first_name from dbo.orders o join dbo.customers c on c.customer_id = o.customer_id");
    form_->Run();
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    EXPECT_FALSE(paste->isEnabled());
}

TEST_F(SqlFormGuiTest, AClickOnALongTextOrABinaryValueShowsItInTheTextViewer) {
    servers_->RunSql("DemoShop", "create table dbo.notes (id int, body nvarchar(max), picture varbinary(max), tag nvarchar(10))");
    const std::string body = "line one\nline two, " + std::string(300, 'x');
    servers_->RunSql("DemoShop", "insert into dbo.notes values (1, N'" + body + "', 0x0A1BFF, N'short')");
    form_->SetSql("select id, body, picture, tag from dbo.notes");
    form_->Run();
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    EXPECT_TRUE(form_->Model()->OpensInViewer(1));
    EXPECT_TRUE(form_->Model()->OpensInViewer(2));
    EXPECT_FALSE(form_->Model()->OpensInViewer(3)) << "a short text shows in its cell";

    std::vector<std::string> shown;
    MessageCatcher viewers(QMessageBox::Ok, [&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Text"));
        shown.push_back(dialog->findChild<QPlainTextEdit*>(QStringLiteral("memText"))->toPlainText().toStdString());
    });
    form_->CellClicked(0, 1);
    form_->CellClicked(0, 2);
    form_->CellClicked(0, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{body, "0A1BFF"}));
    servers_->RunSql("DemoShop", "drop table dbo.notes");
}

TEST_F(SqlFormGuiTest, SqlFilesAreSavedAndOpenedAndListedAmongTheRecentFiles) {
    IsolatedUserDirs dirs;
    const std::string file = dirs.File("customers.sql");
    std::string chosen = file;
    form_->ChooseFile = [&](bool) { return chosen; };
    auto trigger = [&](const char* action) { form_->findChild<QAction*>(QString::fromLatin1(action))->trigger(); };

    form_->SetSql("select * from dbo.customers");
    {
        MessageCatcher saved;
        trigger("actSaveSql");
        EXPECT_EQ(saved.Texts, std::vector<std::string>{"Sql File \"" + file + "\" Saved"});
    }
    std::ifstream written(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), {}), "select * from dbo.customers");

    trigger("actClear");
    EXPECT_EQ(form_->Sql(), "");
    {
        MessageCatcher nothing;
        trigger("actSaveSql");  // an empty editor saves nothing
        EXPECT_TRUE(nothing.Texts.empty());
    }
    trigger("actOpenSql");
    EXPECT_EQ(form_->Sql(), "select * from dbo.customers");
    EXPECT_EQ(TRecentList(TSqlForm::kRecentFilesKey).Items(), std::vector<std::string>{file});

    EXPECT_FALSE(form_->findChild<QAction*>(QStringLiteral("actStopExecute"))->isEnabled());
    QAction* run = form_->findChild<QAction*>(QStringLiteral("actRun"));
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    EXPECT_TRUE(run->shortcuts().contains(QKeySequence(Qt::Key_F8)));
}

}  // namespace
}  // namespace stilbrook::test
