#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <Qsci/qsciscintilla.h>

#include "e2e/E2eServers.h"
#include "gui/MessageCatcher.h"
#include "session/RecentList.h"
#include "support/IsolatedUserDirs.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/UniConnection.h"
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

TEST_F(SqlFormGuiTest, CopyGivesWhatIsSelectedColumnRowCellOrEverything) {
    form_->SetSql("select customer_id, email from dbo.customers where customer_id in (1, 2, 11) order by customer_id");
    form_->Run();
    ASSERT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
    auto* grid = form_->findChild<QTableView*>(QStringLiteral("SqlGrid"));
    auto copy = [&] {
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        form_->CopyFromGrid();
        return QApplication::clipboard()->text().toStdString();
    };
    grid->selectColumn(1);
    EXPECT_EQ(copy(), "email\r\ncustomer1@example.org\r\ncustomer2@example.org\r\n\r\n") << "NULL copies as nothing";
    grid->selectRow(1);
    EXPECT_EQ(copy(), "2\tcustomer2@example.org");
    grid->clearSelection();
    grid->setCurrentIndex(form_->Model()->index(0, 1));
    EXPECT_EQ(copy(), "customer1@example.org");
    grid->selectAll();
    EXPECT_EQ(copy(), "customer_id\temail\r\n1\tcustomer1@example.org\r\n2\tcustomer2@example.org\r\n11\t\r\n");
    grid->clearSelection();
    EXPECT_EQ(copy(), "untouched") << "nothing selected copies nothing";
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
