/*
 * Opens the data viewer on real SQL Server tables and checks the record count, row loading, cell
 * text and navigator moves. The fixture's constructor gives the form its source, after which each
 * test calls Open, or reaches a viewer through the wizard's item map. Results are read back from
 * the form's count text, its grid's current index and its model, so a test sees what a user would
 * see.
 */
#include <gtest/gtest.h>

#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <string>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/ViewDataForm.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/NToNWizard.h"

namespace stilbrook {
namespace {

/// "View Data" on the demo shop, alone and from the wizard's item map.
class ViewDataFormGuiTest : public test::GuiFixture {
protected:
    // The base fixture is built before this body runs. The reference cast throws std::bad_cast if
    // the global factory is of another kind, so a wrong setup fails here and not inside Open.
    ViewDataFormGuiTest() {
        form_.SetSource(dynamic_cast<TUniDBObjectFactory&>(TDBGlobalStore::DBObjectFactory().Get()));
    }

    // click() runs the connected slots before it returns, so the new row can be checked on the
    // next line. The name must match a QToolButton inside the form.
    void Press(const char* button) { form_.findChild<QToolButton*>(QString::fromLatin1(button))->click(); }
    // Gives -1 when the grid has no current index, which is what the empty table test relies on.
    int CurrentRow() const { return form_.Grid().currentIndex().row(); }

    TViewDataForm form_;
};

TEST_F(ViewDataFormGuiTest, ATableOpensCountedAndTheNavigatorWalksItsRows) {
    form_.Open("select * from dbo.customers");
    EXPECT_EQ(form_.CountText(), QStringLiteral("1200 Records"));
    // The count text already says 1200 here, so the total can't be taken from the number of rows
    // loaded.
    EXPECT_EQ(form_.Model()->rowCount(), TQueryResultModel::kBlockRows) << "only the first block is read";
    EXPECT_EQ(CurrentRow(), 0);
    Press("btnNext");
    Press("btnNext");
    EXPECT_EQ(CurrentRow(), 2);
    Press("btnPrior");
    EXPECT_EQ(CurrentRow(), 1);
    // Jumping to the end has to load the remaining rows: the current row becomes 1200 - 1 = 1199
    // and the model then holds all 1200.
    Press("btnLast");
    EXPECT_EQ(CurrentRow(), 1199);
    EXPECT_EQ(form_.Model()->rowCount(), 1200);
    Press("btnNext");
    EXPECT_EQ(CurrentRow(), 1199) << "the last record stays the last";
    Press("btnFirst");
    EXPECT_EQ(CurrentRow(), 0);
    for (int column = 0; column < form_.Model()->columnCount(); ++column) {
        EXPECT_LE(form_.Grid().columnWidth(column), 200) << "column " << column;
    }
}

TEST_F(ViewDataFormGuiTest, ADateColumnShowsDatesWithoutAClock) {
    servers_->RunSql("DemoShop", "create table dbo.view_days (id int primary key, day date)");
    servers_->RunSql("DemoShop", "insert into dbo.view_days values (1, '1999-12-31'), (2, null)");
    form_.Open("select id, day from dbo.view_days order by id");
    // Column 1 is `day`. The display role is what the grid paints, so a null must arrive as the
    // text NULL and not as an empty string.
    auto shown = [&](int row) { return form_.Model()->data(form_.Model()->index(row, 1), Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(0), QStringLiteral("1999-12-31"));
    EXPECT_EQ(shown(1), QStringLiteral("NULL"));
    servers_->RunSql("DemoShop", "drop table dbo.view_days");
}

TEST_F(ViewDataFormGuiTest, AnEmptyTableShowsZeroRecordsAndABadStatementReachesTheCaller) {
    servers_->RunSql("DemoShop", "create table dbo.nothing_here (id int primary key)");
    form_.Open("select * from dbo.nothing_here");
    EXPECT_EQ(form_.CountText(), QStringLiteral("0 Records"));
    EXPECT_EQ(form_.Model()->rowCount(), 0);
    // With no rows there is nothing to move to, so the current index stays invalid.
    Press("btnLast");
    EXPECT_EQ(CurrentRow(), -1);
    EXPECT_THROW(form_.Open("select * from dbo.no_such_table"), std::exception);
}

TEST_F(ViewDataFormGuiTest, AClickOnASourceItemOfTheItemMapShowsItsRows) {
    TNToNWizard& wizard = NewWizard<TNToNWizard>("TableSetToMongoCollectionSet", manager_);
    wizard.Configuration().OnViewSourceData = &TViewDataForm::ShowTable;
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    // Leaves "regions" as the one checked table, which is why the item map on page 2 has a single
    // row.
    for (int row = 0; row < tables->rowCount(); ++row) {
        if (tables->item(row, 1)->text() != "regions") tables->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    auto* items = On<QTableWidget>(2, "grdTables");
    ASSERT_EQ(items->rowCount(), 1);
    std::string shown;
    // Must exist before the click below, because the viewer's texts are collected from inside this
    // callback while its dialog is open.
    test::MessageCatcher views(QMessageBox::Ok, [&](QDialog* dialog) {
        if (auto* view = dynamic_cast<TViewDataForm*>(dialog)) {
            shown = view->windowTitle().toStdString() + ": " + view->CountText().toStdString() + ", " +
                    std::to_string(view->Model()->rowCount()) + " rows";
        }
    });
    // The signal is emitted directly, for row 0 and column 1. The table has 4 records, so count
    // and loaded rows agree.
    emit items->cellClicked(0, 1);
    EXPECT_EQ(shown, "View Data: 4 Records, 4 rows");
}

}  // namespace
}  // namespace stilbrook
