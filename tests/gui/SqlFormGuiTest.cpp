#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QBrush>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTabWidget>
#include <QStyleOptionHeader>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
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
#include "sqlserver/UniQuery.h"
#include "ui/query/BlueColumnDelegate.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/RecordNavigator.h"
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

TEST_F(SqlFormGuiTest, AScriptShowsItsProgressEachThousandRowsAndItsTotalOnTheStatusLine) {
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
    const QStringList lines = form_->MessageText().split('\n');
    ASSERT_EQ(lines.size(), 2501);
    EXPECT_EQ(lines.count(QStringLiteral("1 Affected")), 2500) << "a line for each statement";
    EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("2500 Affected  "))) << form_->StatusText().toStdString();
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

/// Select all, then type over it: the old selection is gone and the new
/// text runs, whether by F5, Ctrl+Enter or the Run button.
TEST_F(SqlFormGuiTest, TextTypedOverASelectionRunsAsItIsNow) {
    auto* editor = form_->findChild<QsciScintilla*>(QStringLiteral("edtSql"));
    auto* run = form_->findChild<QAction*>(QStringLiteral("actRun"));
    const std::vector<std::function<void()>> gestures = {
        [editor] { QTest::keyClick(editor, Qt::Key_F5); },
        [editor] { QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier); },
        [run] { run->trigger(); },
    };
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    int value = 7;
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(value);
        form_->SetSql("select 7 as seven");
        form_->Run();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        ++value;
        QTest::keyClicks(editor, QStringLiteral("select %1 as n").arg(value));
        gesture();
        ASSERT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();
        ASSERT_EQ(form_->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("n"));
        EXPECT_EQ(form_->Model()->data(form_->Model()->index(0, 0), Qt::DisplayRole).toString(), QString::number(value));
    }
}

/// A server restarted under an open window: the next run logs on again and
/// says so; a select runs again, a script is not run twice; a server that
/// stays away is named in words.
TEST_F(SqlFormGuiTest, AConnectionLostToARestartedServerIsOpenedAgainOnTheNextRun) {
    const std::string lost = "The connection to SQL Server at 127.0.0.1:" + std::to_string(servers_->Sql().Port()) +
                             " was lost";
    form_->SetSql("select count(*) as n from dbo.customers");
    form_->Run();
    ASSERT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();

    servers_->RestartSql();
    form_->Run();
    ASSERT_FALSE(form_->ShowsMessages()) << form_->MessageText().toStdString();
    EXPECT_EQ(form_->Model()->rowCount(), 1);
    EXPECT_TRUE(form_->StatusText().startsWith(QString::fromStdString(lost + "; it was opened again.")))
        << form_->StatusText().toStdString();
    form_->Run();
    EXPECT_FALSE(form_->StatusText().contains(QStringLiteral("was lost"))) << "said once, for the run that found it";

    servers_->RestartSql();
    form_->SetSql("update dbo.customers set city = city where customer_id = 1");
    form_->Run();
    ASSERT_TRUE(form_->ShowsMessages());
    EXPECT_EQ(form_->FailureLines().value(0).toStdString(),
              lost + " while the script ran; it was opened again. The script was not run again: run it again if it "
                     "should run.");
    form_->Run();
    EXPECT_TRUE(form_->FailureLines().isEmpty()) << form_->MessageText().toStdString();
    EXPECT_NE(form_->MessageText().indexOf(QStringLiteral("1 Affected")), -1) << form_->MessageText().toStdString();

    servers_->RestartSql(false);
    form_->SetSql("select 1 as one");
    form_->Run();
    const std::string shown = form_->MessageText().toStdString();
    servers_->RestartSql();  // the suite's other tests use it again
    EXPECT_EQ(shown.rfind(lost + " and cannot be opened again: ", 0), 0U) << shown;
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

/// The lines of the Messages tab as the user reads them.
std::vector<std::string> ShownLines(const TSqlForm& form) {
    std::vector<std::string> lines;
    for (const QString& line : form.MessageText().split('\n')) lines.push_back(line.toStdString());
    return lines;
}

TEST_F(SqlFormGuiTest, TheMessagesTabHoldsEveryStatementsMessageWhetherOrNotRowsCame) {
    servers_->RunSql("DemoShop", "create table dbo.msg_items (id int primary key, qty int)");
    servers_->RunSql("DemoShop", "insert into dbo.msg_items values (1, 0), (2, 0), (3, 0), (4, 0)");
    auto* tabs = form_->findChild<QTabWidget*>(QStringLiteral("tabResults"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Results"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Messages"));
    struct Case {
        const char* Sql;
        int Rows;  // in the grid; -1 when the Messages tab is in front
        std::vector<std::string> Lines;  // before the closing "<s> seconds. "
    };
    for (const Case& c : {
             Case{"update dbo.msg_items set qty = 1 where id <= 3;\nupdate dbo.msg_items set qty = 2 where id = 4;\n"
                  "select id, qty from dbo.msg_items",
                  4, {"3 Affected", "1 Affected"}},
             Case{"update dbo.msg_items set qty = 5 where id <= 2;\ndelete from dbo.msg_items where id = 4;\n"
                  "update dbo.msg_items set qty = 6 where id = 99",
                  -1, {"2 Affected", "1 Affected", "0 Affected"}},
             Case{"update dbo.msg_items set qty = 7 where id = 1\nGO\nselect id from dbo.msg_items\nGO\n"
                  "select qty from dbo.msg_items where id = 1",
                  1, {"1 Affected", "3 record(s)"}},
             Case{"select id from dbo.msg_items where id <= 2", 2, {"2 record(s)"}},
         }) {
        SCOPED_TRACE(c.Sql);
        form_->SetSql(c.Sql);
        form_->Run();
        EXPECT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
        EXPECT_EQ(form_->ShowsMessages(), c.Rows < 0);
        EXPECT_EQ(tabs->currentWidget() == form_->findChild<QPlainTextEdit*>(QStringLiteral("memInfo")), c.Rows < 0);
        if (c.Rows >= 0) {
            ASSERT_NE(form_->Model(), nullptr);
            EXPECT_EQ(form_->Model()->rowCount(), c.Rows);
        }
        std::vector<std::string> lines = ShownLines(*form_);
        ASSERT_EQ(lines.size(), c.Lines.size() + 1) << form_->MessageText().toStdString();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), c.Lines);
        EXPECT_TRUE(lines.back().ends_with(" seconds. ")) << lines.back();
    }
    servers_->RunSql("DemoShop", "drop table dbo.msg_items");
}

TEST_F(SqlFormGuiTest, AServersErrorShowsItsNumberLevelAndLineInTheMessagesAndTheStatusLine) {
    servers_->RunSql("DemoShop", "create table dbo.err_items (id int primary key)");
    servers_->RunSql("DemoShop", "insert into dbo.err_items values (1)");
    struct Case {
        const char* Sql;
        std::string Heading;
        const char* Names;  // a word of the server's own text
    };
    for (const Case& c : {
             Case{"update dbo.no_such_table set x = 1", "Msg 208, Level 16, Line 1: ", "no_such_table"},
             Case{"insert into dbo.err_items values (2);\n\n\ninsert into dbo.err_items values (1)",
                  "Msg 2627, Level 14, Line 4: ", "duplicate key"},
             Case{"select * from dbo.nowhere", "Msg 208, Level 16, Line 1: ", "nowhere"},
             Case{"select no_such_function(id) from dbo.err_items", "Msg 195, Level 15, Line 1: ",
                  "no_such_function"},
         }) {
        SCOPED_TRACE(c.Sql);
        form_->SetSql(c.Sql);
        form_->Run();
        EXPECT_TRUE(form_->ShowsMessages());
        ASSERT_FALSE(form_->FailureLines().isEmpty()) << form_->MessageText().toStdString();
        const std::string failure = form_->FailureLines().first().toStdString();
        EXPECT_TRUE(failure.starts_with(c.Heading)) << failure;
        EXPECT_NE(failure.find(c.Names), std::string::npos) << failure;
        EXPECT_TRUE(form_->MessageText().contains(form_->FailureLines().first()));
        EXPECT_EQ(form_->StatusText(), form_->FailureLines().first());
    }
    servers_->RunSql("DemoShop", "drop table dbo.err_items");
}

TEST_F(SqlFormGuiTest, ADateShowsAsADateWhileTimesKeepTheirClock) {
    servers_->RunSql("DemoShop", "create table dbo.day_items (id int primary key, day date, stamp datetime2(3))");
    servers_->RunSql("DemoShop", "insert into dbo.day_items values (1, '2024-02-29', '2024-02-29 13:14:15.125'), "
                                 "(2, '0001-01-01', '2024-03-01 00:00:00'), (3, null, null)");
    form_->SetSql("select id, day, stamp from dbo.day_items order by id");
    form_->Run();
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    struct Case {
        int Row;
        int Column;
        const char* Shown;
    };
    for (const Case& c : {Case{0, 1, "2024-02-29"}, Case{1, 1, "0001-01-01"}, Case{2, 1, "NULL"},
                          Case{0, 2, "2024-02-29T13:14:15.125"}, Case{1, 2, "2024-03-01T00:00:00.000"}}) {
        EXPECT_EQ(form_->Model()->data(form_->Model()->index(c.Row, c.Column), Qt::DisplayRole).toString().toStdString(),
                  c.Shown)
            << c.Row << "," << c.Column;
    }
    auto* grid = form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"));
    GridClicks{grid}.Cell(0, 1);
    QApplication::clipboard()->clear();
    form_->CopyFromGrid();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2024-02-29")) << "a copy is what the cell shows";
    servers_->RunSql("DemoShop", "drop table dbo.day_items");
}

/// Whether the header draws the row number of the row whole, not cut to "1…":
/// the header elides a label to its section's label room less 4 pixels.
bool ShowsWhole(QHeaderView& header, int row) {
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = Qt::Vertical;
    option.rect = QRect(0, 0, header.viewport()->width(), header.sectionSize(row));
    option.text = header.model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    return header.fontMetrics().elidedText(option.text, Qt::ElideRight, room.width() - 4) == option.text;
}

TEST_F(SqlFormGuiTest, AfterLastTheLargestRowNumberShowsWholeInAnyFont) {
    auto* grid = form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"));
    auto font = [](int points, int stretch, qreal spacing) {
        QFont chosen(QStringLiteral("Sans Serif"), points);
        chosen.setStretch(stretch);
        chosen.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return chosen;
    };
    struct Case {
        const char* Name;
        QFont Font;
    };
    for (const Case& c : {Case{"plain", font(9, 100, 0)}, Case{"large", font(20, 100, 0)},
                          Case{"expanded", font(10, QFont::UltraExpanded, 0)}, Case{"spaced", font(10, 100, 6)}}) {
        SCOPED_TRACE(c.Name);
        form_->ChooseFont = [&](const QFont&) { return std::optional<QFont>(c.Font); };
        form_->ChooseGridFont();
        form_->SetSql("select a.customer_id, b.customer_id from dbo.customers a cross join dbo.customers b "
                      "where b.customer_id <= 10");
        form_->Run();
        ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
        EXPECT_TRUE(ShowsWhole(*grid->verticalHeader(), 0));
        form_->Navigator()->Action(TRecordNavigator::TButton::Last)->trigger();
        const int last = form_->Model()->rowCount() - 1;
        ASSERT_EQ(form_->Model()->headerData(last, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("12000"));
        EXPECT_TRUE(ShowsWhole(*grid->verticalHeader(), last)) << grid->RowNumberWidth();
    }
}

TEST_F(SqlFormGuiTest, TheRowNumberColumnShowsRecordNumbersAndWidensToTheLargest) {
    form_->ChooseFont = [](const QFont&) { return std::optional<QFont>(QFont(QStringLiteral("Monospace"), 10)); };
    form_->ChooseGridFont();
    auto* grid = form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"));
    for (const char* sql : {"select customer_id from dbo.customers where customer_id <= 9",
                            "select customer_id from dbo.customers where customer_id <= 40",
                            "select customer_id from dbo.customers where customer_id <= 300"}) {
        form_->SetSql(sql);
        form_->Run();
        ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
        form_->Model()->FetchAll();
        EXPECT_GE(grid->RowNumberWidth(), TPanDBGrid::kRowNumberWidth) << sql;
        EXPECT_TRUE(ShowsWhole(*grid->verticalHeader(), form_->Model()->rowCount() - 1)) << sql;
    }
    form_->SetSql("select customer_id from dbo.customers where customer_id = 1");
    form_->Run();
    EXPECT_EQ(grid->RowNumberWidth(), TPanDBGrid::kRowNumberWidth) << "a new result starts narrow again";
    EXPECT_EQ(form_->Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1"));

    form_->SetSql("select customer_id from dbo.customers where customer_id <= 40");
    form_->Run();
    const int narrow = grid->RowNumberWidth();
    form_->ChooseFont = [](const QFont&) { return std::optional<QFont>(QFont(QStringLiteral("Monospace"), 20)); };
    form_->ChooseGridFont();
    EXPECT_GT(grid->RowNumberWidth(), narrow) << "a larger font widens it";
    EXPECT_TRUE(ShowsWhole(*grid->verticalHeader(), 39));
    EXPECT_EQ(form_->Model()->headerData(39, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("40"));
}

/// An SQL window showing the rows of a small keyed table it may edit.
class SqlFormEditTest : public SqlFormGuiTest {
protected:
    using TButton = TRecordNavigator::TButton;

    SqlFormEditTest() {
        servers_->RunSql("DemoShop", "create table dbo.grid_items (id int primary key, name nvarchar(60), qty int)");
        servers_->RunSql("DemoShop", "insert into dbo.grid_items values (1, N'one', 10), (2, N'two', 20), (3, N'three', 30)");
        ShowItems();
    }
    ~SqlFormEditTest() override { servers_->RunSql("DemoShop", "drop table dbo.grid_items"); }

    void ShowItems() {
        form_->SetSql("select id, name, qty from dbo.grid_items order by id");
        form_->Run();
        ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    }
    void Press(TButton button) { form_->Navigator()->Action(button)->trigger(); }
    TPanDBGrid* Grid() { return form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid")); }
    void Put(int row, int column, const QVariant& value) {
        ASSERT_TRUE(form_->Model()->setData(form_->Model()->index(row, column), value));
    }
    QString Shown(int row, int column) {
        return form_->Model()->data(form_->Model()->index(row, column), Qt::DisplayRole).toString();
    }
    /// The table as the server has it, read by a query of its own.
    std::vector<std::string> Stored() { return StoredRows("select id, name, qty from dbo.grid_items order by id"); }
    /// The first three columns of each row of `sql`, joined by "|".
    std::vector<std::string> StoredRows(const std::string& sql) {
        TUniQuery query(connection_);
        query.SQL = sql;
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (int i = 0; i < 3; ++i) row += (i ? "|" : "") + (query.IsNull(i) ? std::string("NULL") : std::string(query.AsText(i)));
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(SqlFormEditTest, EditedCellsArePostedAsTheyWereTypedAndNullStaysNull) {
    ASSERT_TRUE(form_->GridEditable());
    TPanDBGrid* grid = Grid();
    grid->setCurrentIndex(form_->Model()->index(0, 1));
    Press(TButton::Edit);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr) << "Edit opens the current cell's editor";
    editor->setText(QStringLiteral("it's"));
    grid->setCurrentIndex(form_->Model()->index(1, 2));
    form_->findChild<QAction*>(QStringLiteral("actSetNull"))->trigger();
    Put(2, 1, QStringLiteral("'); drop table x; --"));
    Put(2, 2, QStringLiteral(""));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    grid->setCurrentIndex(form_->Model()->index(1, 1));
    form_->findChild<QAction*>(QStringLiteral("actPasteToGrid"))->trigger();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|one|10", "2|two|20", "3|three|30"})) << "edits wait for Post";

    Press(TButton::Post);
    EXPECT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|it's|10", "2|pasted|NULL", "3|'); drop table x; --|NULL"}))
        << "the open editor's text is posted; an empty number is NULL";
    EXPECT_FALSE(form_->Model()->HasEdits());
    EXPECT_EQ(Shown(0, 1), QStringLiteral("it's")) << "Post reads the rows again";
}

TEST_F(SqlFormEditTest, InsertedAndDeletedRowsArePosted) {
    Press(TButton::Insert);
    ASSERT_EQ(form_->Model()->rowCount(), 4);
    EXPECT_EQ(Grid()->currentIndex().row(), 0) << "the new row is above the rows read, and current";
    EXPECT_EQ(form_->Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("*"));
    EXPECT_EQ(form_->Model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1"));
    Put(0, 0, QStringLiteral("4"));
    Put(0, 1, QStringLiteral("fo'ur"));
    Grid()->setCurrentIndex(form_->Model()->index(2, 0));  // id 2
    Press(TButton::Delete);
    EXPECT_TRUE(form_->Model()->IsDeleted(2));
    Press(TButton::Post);
    EXPECT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|one|10", "3|three|30", "4|fo'ur|NULL"}));
    EXPECT_EQ(form_->Model()->rowCount(), 3);
}

TEST_F(SqlFormEditTest, CancelDropsEveryCachedEdit) {
    Put(0, 1, QStringLiteral("changed"));
    Press(TButton::Insert);
    Grid()->setCurrentIndex(form_->Model()->index(2, 0));
    Press(TButton::Delete);
    Press(TButton::Cancel);
    EXPECT_FALSE(form_->Model()->HasEdits());
    ASSERT_EQ(form_->Model()->rowCount(), 3);
    EXPECT_EQ(Shown(0, 1), QStringLiteral("one"));
    EXPECT_FALSE(form_->Model()->IsDeleted(1));
    Press(TButton::Post);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|one|10", "2|two|20", "3|three|30"}));
}

TEST_F(SqlFormEditTest, ARefusedPostShowsTheServersMessageInRedAndKeepsTheEdits) {
    Put(0, 1, QStringLiteral("changed"));
    Put(1, 0, QStringLiteral("3"));  // the key of another row
    Press(TButton::Post);
    ASSERT_EQ(form_->FailureLines().size(), 2) << form_->MessageText().toStdString();
    EXPECT_FALSE(form_->FailureLines().first().isEmpty());
    EXPECT_EQ(form_->FailureLines().last(), QString()) << "the message is followed by an empty line";
    EXPECT_TRUE(form_->MessageText().contains(form_->FailureLines().first()));
    EXPECT_FALSE(form_->ShowsMessages()) << "the grid stays";
    EXPECT_TRUE(form_->Model()->HasEdits());
    EXPECT_EQ(Shown(0, 1), QStringLiteral("changed"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|one|10", "2|two|20", "3|three|30"}))
        << "the statements before the refused one are rolled back";

    Put(1, 0, QStringLiteral("2"));
    Press(TButton::Post);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|changed|10", "2|two|20", "3|three|30"})) << "the kept edit posts later";
}

TEST_F(SqlFormEditTest, ARowGoneFromTheTableSinceItWasReadIsNotWrittenSilently) {
    Put(0, 1, QStringLiteral("first"));
    Put(2, 1, QStringLiteral("gone"));
    servers_->RunSql("DemoShop", "delete from dbo.grid_items where id = 3");
    Press(TButton::Post);
    ASSERT_FALSE(form_->FailureLines().isEmpty());
    EXPECT_EQ(form_->FailureLines().first(), QStringLiteral("Record not found or changed by another user"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|one|10", "2|two|20"})) << "the whole post is rolled back";
    EXPECT_TRUE(form_->Model()->HasEdits());
}

/// An SQL window on a table keyed by a datetime2(7) and a varbinary: keys
/// the grid shows alike, to the millisecond, or that differ by a zero byte.
class SqlFormKeyEditTest : public SqlFormEditTest {
protected:
    SqlFormKeyEditTest() {
        servers_->RunSql("DemoShop", "create table dbo.grid_stamps (at datetime2(7) not null, tag varbinary(4) not null, "
                                     "n int, name nvarchar(40), constraint pk_grid_stamps primary key (at, tag))");
        servers_->RunSql("DemoShop", "insert into dbo.grid_stamps (at, tag, n) values "
                                     "('2024-02-29 13:14:15.1234567', 0x01, 1), ('2024-02-29 13:14:15.1234568', 0x01, 2), "
                                     "('2024-02-29 13:14:15.1234567', 0x0100, 3), ('2024-02-29 13:14:15.1230000', 0x01, 4)");
        form_->SetSql("select at, tag, n, name from dbo.grid_stamps order by n");
        form_->Run();
    }
    ~SqlFormKeyEditTest() override { servers_->RunSql("DemoShop", "drop table dbo.grid_stamps"); }

    /// n|name|tag of each row, by n.
    std::vector<std::string> StoredStamps() {
        return StoredRows("select n, name, tag, at from dbo.grid_stamps order by n");
    }
};

TEST_F(SqlFormKeyEditTest, EditsFindTheirRowByTheKeyAsReadBelowTheMillisecondAndByEachByte) {
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    ASSERT_TRUE(form_->GridEditable());
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(Shown(row, 0), QStringLiteral("2024-02-29T13:14:15.123")) << "the grid shows milliseconds, row " << row;
    }
    EXPECT_EQ(Shown(2, 1), QStringLiteral("0100"));

    const QString greeting = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 it's \xE6\x97\xA5\xE6\x9C\xAC");
    Put(1, 3, greeting);                    // n 2: 100 ns after n 1
    Put(3, 3, QStringLiteral("whole ms"));  // n 4: the same millisecond, nothing below it
    Grid()->setCurrentIndex(form_->Model()->index(2, 0));  // n 3: n 1's time, a byte longer
    Press(TButton::Delete);
    Press(TButton::Post);
    ASSERT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
    EXPECT_EQ(StoredStamps(), (std::vector<std::string>{"1|NULL|01", "2|" + greeting.toStdString() + "|01",
                                                         "4|whole ms|01"}));

    // A key's own cells change too: the row is found by the key as read.
    Put(0, 1, QStringLiteral("0x0200"));
    Put(0, 2, QStringLiteral("10"));
    Press(TButton::Post);
    ASSERT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
    EXPECT_EQ(StoredStamps(), (std::vector<std::string>{"2|" + greeting.toStdString() + "|01", "4|whole ms|01",
                                                         "10|NULL|0200"}));
    EXPECT_EQ(Shown(2, 0), QStringLiteral("2024-02-29T13:14:15.123")) << "Post reads the rows again";
}

TEST_F(SqlFormEditTest, SelectsThatCannotBeWrittenBackStayReadOnly) {
    servers_->RunSql("DemoShop", "create table dbo.grid_loose (id int, name nvarchar(20))");
    servers_->RunSql("DemoShop", "insert into dbo.grid_loose values (1, N'a')");
    for (const char* sql : {"select o.order_id, c.first_name from dbo.orders o join dbo.customers c on c.customer_id = o.customer_id",
                            "select name, qty from dbo.grid_items", "select id, name from dbo.grid_loose",
                            "select * from dbo.v_customer_orders", "select count(*) from dbo.grid_items"}) {
        form_->SetSql(sql);
        form_->Run();
        ASSERT_NE(form_->Model(), nullptr) << sql << ": " << form_->MessageText().toStdString();
        EXPECT_FALSE(form_->GridEditable()) << sql;
        EXPECT_FALSE(form_->Model()->flags(form_->Model()->index(0, 0)) & Qt::ItemIsEditable) << sql;
        for (TButton button : {TButton::Insert, TButton::Delete, TButton::Edit, TButton::Post, TButton::Cancel}) {
            EXPECT_FALSE(form_->Navigator()->Action(button)->isEnabled()) << sql;
        }
        EXPECT_TRUE(form_->Navigator()->Action(TButton::Next)->isEnabled()) << sql;
        EXPECT_FALSE(form_->findChild<QAction*>(QStringLiteral("actPasteToGrid"))->isEnabled()) << sql;
    }
    servers_->RunSql("DemoShop", "drop table dbo.grid_loose");
    ShowItems();
    EXPECT_TRUE(form_->GridEditable()) << "the keyed table itself is editable";
    EXPECT_TRUE(form_->Navigator()->Action(TButton::Post)->isEnabled());
}

TEST_F(SqlFormEditTest, TheNavigatorMovesThroughTheRowsAndRefreshReadsThemAgain) {
    using Names = std::vector<std::string>;
    Names hints;
    for (int b = 0; b < static_cast<int>(TRecordNavigator::kButtons); ++b) {
        hints.push_back(form_->Navigator()->Action(static_cast<TButton>(b))->toolTip().toStdString());
    }
    EXPECT_EQ(hints, (Names{"First record", "Prior record", "Next record", "Last record", "Insert record",
                            "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"}));
    auto row = [&] { return Grid()->currentIndex().row(); };
    Press(TButton::Last);
    EXPECT_EQ(row(), 2);
    Press(TButton::Prior);
    EXPECT_EQ(row(), 1);
    Press(TButton::First);
    EXPECT_EQ(row(), 0);
    Press(TButton::Next);
    EXPECT_EQ(row(), 1);

    servers_->RunSql("DemoShop", "update dbo.grid_items set name = N'renamed' where id = 2");
    Put(0, 1, QStringLiteral("dropped by refresh"));
    Press(TButton::Refresh);
    EXPECT_EQ(Shown(1, 1), QStringLiteral("renamed"));
    EXPECT_EQ(Shown(0, 1), QStringLiteral("one"));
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
