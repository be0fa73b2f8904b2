/*
 * Checks that very long column values are cut where rows are displayed, yet stay whole when
 * copied, viewed or left alone by an edit. One table is filled once for the suite from Text() and
 * Hex(), and the same two functions supply the expected results. SqlWindow opens a query window
 * that Shown, Grid and the tests then read, so it has to be called before them. The modal text
 * viewer is read from inside a MessageCatcher handler, because it is open only during that call.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <memory>
#include <string>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "sqlserver/UniQuery.h"
#include "tools/TextPages.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/RecordNavigator.h"
#include "ui/query/SqlForm.h"
#include "ui/query/TextViewerForm.h"
#include "ui/query/ViewDataForm.h"
#include "wizard/1To1Wizard.h"

namespace stilbrook {
namespace {

/// dbo.long_notes: row 1 holds a text of 2 MB (one line of words after a
/// few accented characters) and a binary value of 512 KB; row 2 NULLs in
/// their place; row 3 short values. The windows that show source rows cut
/// the long ones in their cells and give them whole everywhere else.
class LongValueGuiTest : public test::GuiFixture {
protected:
    static constexpr std::size_t kTextBytes = 2 * 1024 * 1024;
    // In hexadecimal this value takes 1,048,576 digits, twice its byte count, so a size taken from
    // the digits by mistake would show as 1.0 MB and not 512.0 KB.
    static constexpr std::size_t kBinaryBytes = 512 * 1024;

    // The table is made once and shared. The tests must leave it unchanged; the one that edits
    // works on a copy, dbo.long_edit.
    static void SetUpTestSuite() {
        GuiFixture::SetUpTestSuite();
        servers_->RunSql("DemoShop", "create table dbo.long_notes "
                                     "(id int primary key, body nvarchar(max), picture varbinary(max), tag nvarchar(20))");
        // The text can stand inside N'...' without escaping, because Text() makes no quotation
        // marks.
        servers_->RunSql("DemoShop", "insert into dbo.long_notes values (1, N'" + Text() + "', 0x" + Hex() + ", N'first')");
        servers_->RunSql("DemoShop", "insert into dbo.long_notes values (2, NULL, NULL, N'second')");
        servers_->RunSql("DemoShop", "insert into dbo.long_notes values (3, N'short body', 0x0A1B, N'third')");
    }

    static const std::string& Text() {
        static const std::string text = [] {
            // The literal is split after \xA9 because a hexadecimal escape takes in as many hex
            // digits as follow, and the b of "but" would count as one. The accented letter takes
            // two bytes and the dash three, so byte and character counts differ.
            std::string made = "D\xC3\xA9" "but \xE2\x80\x94 ";
            for (int i = 0; made.size() < kTextBytes; ++i) made += "word" + std::to_string(i) + " ";
            // The loop overshoots by part of a word, and this trims the text to exactly
            // kTextBytes. The cut falls among ASCII words, since the multi-byte characters are all
            // at the start, so no character is split.
            made.resize(kTextBytes);
            return made;
        }();
        return text;
    }
    /// The binary value as the reader gives it: upper-case hexadecimal.
    static const std::string& Hex() {
        static const std::string hex = [] {
            static const char* digits = "0123456789ABCDEF";
            std::string made;
            for (std::size_t i = 0; i < kBinaryBytes; ++i) {
                // Byte i has the value i % 256, written as its high and then its low four bits.
                // For i = 171 these are 10 and 11, giving "AB". The pattern repeats after 256
                // bytes.
                made += digits[(i % 256) >> 4];
                made += digits[i % 16];
            }
            return made;
        }();
        return hex;
    }
    /// What a cell shows of a cut value.
    static QString Cut(const std::string& value, const char* size) {
        // The start of the value, an ellipsis, then the size in brackets, as in "... (512.0 KB)".
        // The size is passed in as text, so the window's own formatting is what gets tested.
        return QString::fromStdString(Utf8Left(value, 300)) + QChar(0x2026) + QStringLiteral(" (%1)").arg(size);
    }

    TUniDBObjectFactory& Factory() const {
        // A cast to a reference throws std::bad_cast if the current factory is of another type, so
        // a wrong set-up fails here.
        return dynamic_cast<TUniDBObjectFactory&>(TDBGlobalStore::DBObjectFactory().Get());
    }
    /// An SQL window on the source connection, showing `sql`'s rows.
    TSqlForm& SqlWindow(const std::string& sql) {
        // The form takes the helper by reference, so the helper has to exist first and outlive the
        // form.
        helper_ = Factory().NewHelper();
        form_ = std::make_unique<TSqlForm>(Factory().Logon().Connection(), *helper_);
        form_->resize(900, 600);
        form_->show();
        form_->SetSql(sql);
        form_->Run();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. The message text of the window tells why there are no rows.
        EXPECT_NE(form_->Model(), nullptr) << form_->MessageText().toStdString();
        return *form_;
    }
    QString Shown(int row, int column) const {
        return form_->Model()->data(form_->Model()->index(row, column), Qt::DisplayRole).toString();
    }
    TPanDBGrid* Grid() const { return form_->findChild<TPanDBGrid*>(QStringLiteral("SqlGrid")); }
    /// One value of dbo.long_edit as the server has it, read by a query of its own.
    std::string Stored(const std::string& column) const {
        // Reading by a separate query compares with what the server stored, not with what the
        // window still holds. The column name goes into the SQL as it is given.
        TUniQuery query(Factory().Logon().Connection());
        query.SQL = "select " + column + " from dbo.long_edit where id = 1";
        query.Open();
        return query.IsNull(0) ? std::string("NULL") : std::string(query.AsText(0));
    }

    // Declared before form_ so that it is destroyed after it: members go in reverse order, and the
    // form refers to the helper.
    std::unique_ptr<TDBHelper> helper_;
    std::unique_ptr<TSqlForm> form_;
};

/// Whether two long texts are equal, saying only their sizes when not.
::testing::AssertionResult SameLongText(const QString& shown, const QString& expected) {
    // With EXPECT_EQ a failure would print both texts, megabytes of them; here the two sizes are
    // enough.
    if (shown == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a text of " << shown.size() << " characters where " << expected.size()
                                         << " were expected";
}

// Covers display and both ways of copying: one picked cell, and a whole row picked by its header.
// The cells must show the cut text while the clipboard gets the full value.
TEST_F(LongValueGuiTest, TheSqlWindowShowsALongValueCutWithItsSizeAndCopiesItWhole) {
    SqlWindow("select id, body, picture, tag from dbo.long_notes order by id");
    ASSERT_EQ(form_->Model()->rowCount(), 3);
    EXPECT_EQ(Shown(0, 1), Cut(Text(), "2.0 MB"));
    EXPECT_EQ(Shown(0, 2), Cut(Hex(), "512.0 KB")) << "a binary value's size is that of its bytes";
    EXPECT_EQ(Shown(0, 3), QStringLiteral("first"));
    EXPECT_EQ(Shown(1, 1), QStringLiteral("NULL"));
    EXPECT_EQ(Shown(2, 1), QStringLiteral("short body"));
    // Cut values still run to hundreds of characters, so the width needs a limit of its own or one
    // column would fill the window.
    for (int column = 0; column < 4; ++column) EXPECT_LE(Grid()->columnWidth(column), 200) << column;

    // A click on the cell picks it (and opens the viewer, closed at once).
    test::MessageCatcher viewers(QMessageBox::Ok, [](QDialog*) {});
    // visualRect is in viewport coordinates and the viewport is the widget that receives the
    // mouse, so the click is sent there and not to the grid.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(form_->Model()->index(0, 1)).center());
    ASSERT_EQ(viewers.Dialogs, 1);
    form_->CopyFromGrid();
    EXPECT_TRUE(SameLongText(QApplication::clipboard()->text(), QString::fromStdString(Text())));

    QHeaderView* rows = Grid()->verticalHeader();
    // Aims at the middle of the header of row 0: half the header's width across, and the section's
    // top plus half its height down. That picks the whole row.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      QPoint(rows->width() / 2, rows->sectionViewportPosition(0) + rows->sectionSize(0) / 2));
    form_->CopyFromGrid();
    // A copied row is its values joined by tabs, without column names or a line end after the last
    // value.
    EXPECT_TRUE(SameLongText(QApplication::clipboard()->text(),
                             QString::fromStdString("1\t" + Text() + "\t" + Hex() + "\tfirst")));
}

// A cut cell holds just part of its value, so typing over it could store the shortened text. The
// test checks that such cells refuse an editor, that posting another column of the same row leaves
// them whole on the server, and that Set Null still works on them.
TEST_F(LongValueGuiTest, ACutValueIsNotTypedOverAndEditsOfItsRowLeaveItWhole) {
    servers_->RunSql("DemoShop", "create table dbo.long_edit "
                                 "(id int primary key, body nvarchar(max), picture varbinary(max), tag nvarchar(20));\n"
                                 "insert into dbo.long_edit select * from dbo.long_notes");
    SqlWindow("select id, body, picture, tag from dbo.long_edit order by id");
    ASSERT_TRUE(form_->GridEditable());
    EXPECT_FALSE(form_->Model()->flags(form_->Model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(form_->Model()->flags(form_->Model()->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(form_->Model()->flags(form_->Model()->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(form_->Model()->flags(form_->Model()->index(2, 1)) & Qt::ItemIsEditable) << "a short text is typed over";

    // Goes through the navigator's actions, as its buttons would. They work on the grid's current
    // cell, so setCurrentIndex comes before each Edit.
    auto press = [&](TRecordNavigator::TButton button) { form_->Navigator()->Action(button)->trigger(); };
    Grid()->setCurrentIndex(form_->Model()->index(0, 1));
    press(TRecordNavigator::TButton::Edit);
    EXPECT_EQ(Grid()->indexWidget(Grid()->currentIndex()), nullptr) << "no editor opens on a cut value";
    Grid()->setCurrentIndex(form_->Model()->index(0, 3));
    press(TRecordNavigator::TButton::Edit);
    // The open editor is found as the index widget of the current cell. Its text reaches the
    // server with Post.
    auto* editor = qobject_cast<QLineEdit*>(Grid()->indexWidget(Grid()->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("edited"));
    press(TRecordNavigator::TButton::Post);
    ASSERT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
    EXPECT_EQ(Stored("tag"), "edited");
    // The comparison is made inside EXPECT_TRUE so that a failure reports a size and not the two
    // long values.
    EXPECT_TRUE(Stored("body") == Text()) << "the text stays whole: " << Stored("body").size() << " bytes";
    EXPECT_TRUE(Stored("picture") == Hex()) << "the binary value stays whole";

    // Set Null replaces a cut value whole.
    Grid()->setCurrentIndex(form_->Model()->index(0, 1));
    form_->findChild<QAction*>(QStringLiteral("actSetNull"))->trigger();
    press(TRecordNavigator::TButton::Post);
    ASSERT_TRUE(form_->FailureLines().isEmpty()) << form_->FailureLines().join('\n').toStdString();
    EXPECT_EQ(Stored("body"), "NULL");
    // Setting body to NULL must not touch the other long value of the same row.
    EXPECT_TRUE(Stored("picture") == Hex());
    // The window is closed before the table it shows is dropped.
    form_.reset();
    servers_->RunSql("DemoShop", "drop table dbo.long_edit");
}

/// What a text viewer showed: each page in turn, and the whole value as Copy All gave it.
struct ViewerReading {
    QString Pages;
    QString Copied;
    int PageCount = 0;
    // Read from the visibility of the Next Page button, so it has meaning while the dialog is on
    // screen.
    bool PageBarShown = false;
    bool Wrapped = false;
    QString PagesLabel;
};

/// Reads the viewer as a user would: the first page, then Next Page until
/// it is disabled, then Copy All.
ViewerReading ReadViewer(QDialog* dialog) {
    ViewerReading reading;
    auto* viewer = dynamic_cast<TTextViewerForm*>(dialog);
    // Another kind of dialog gives a reading with PageCount 0, which the checks in the test then
    // reject.
    if (viewer == nullptr) return reading;
    auto* memo = viewer->findChild<QPlainTextEdit*>(QStringLiteral("memText"));
    auto* next = viewer->findChild<QToolButton*>(QStringLiteral("btnNextPage"));
    auto* page = viewer->findChild<QSpinBox*>(QStringLiteral("spnPage"));
    reading.PageCount = viewer->PageCount();
    reading.PageBarShown = next->isVisible();
    reading.PagesLabel = viewer->findChild<QLabel*>(QStringLiteral("lblPages"))->text();
    reading.Wrapped = true;
    for (int shown = 1;; ++shown) {
        // The page number box has to follow each Next Page, counting from 1.
        EXPECT_EQ(page->value(), shown);
        // Pages are joined with nothing between them, so comparing the result with the value shows
        // any character lost or repeated at a page boundary.
        reading.Pages += memo->toPlainText();
        // No line of the page is wider than the view: long lines wrap.
        QApplication::processEvents();
        // One page that needs sideways scrolling makes the result false for the whole reading.
        reading.Wrapped = reading.Wrapped && memo->horizontalScrollBar()->maximum() == 0;
        if (!next->isEnabled()) break;
        next->click();
    }
    // Emptied first, so that text left by an earlier copy cannot pass for the result of Copy All.
    QApplication::clipboard()->clear();
    viewer->findChild<QPushButton*>(QStringLiteral("btnCopyAll"))->click();
    reading.Copied = QApplication::clipboard()->text();
    return reading;
}

// Opens the viewer on a long text, a long binary value and a short text in turn. The readings are
// kept and checked after the viewers have closed.
TEST_F(LongValueGuiTest, TheTextViewerGoesThroughALongValuePageByPageAndCopiesItWhole) {
    SqlWindow("select id, body, picture, tag from dbo.long_notes order by id");
    std::vector<ViewerReading> readings;
    test::MessageCatcher viewers(QMessageBox::Ok, [&](QDialog* dialog) { readings.push_back(ReadViewer(dialog)); });
    form_->CellClicked(0, 1);
    form_->CellClicked(0, 2);
    form_->CellClicked(2, 1);
    ASSERT_EQ(readings.size(), 3u);

    const ViewerReading& text = readings[0];
    // A lower bound, since a page may hold less than kPageBytes, for example where it ends at a
    // character boundary.
    EXPECT_GE(text.PageCount, static_cast<int>(kTextBytes / TTextPages::kPageBytes));
    EXPECT_TRUE(text.PageBarShown);
    EXPECT_TRUE(text.PagesLabel.contains(QStringLiteral("(2.0 MB)"))) << text.PagesLabel.toStdString();
    EXPECT_TRUE(text.Wrapped);
    EXPECT_TRUE(SameLongText(text.Pages, QString::fromStdString(Text())));
    EXPECT_TRUE(SameLongText(text.Copied, QString::fromStdString(Text())));

    const ViewerReading& binary = readings[1];
    // The viewer pages through the hexadecimal text, which has two digits for each byte, hence the
    // factor 2.
    EXPECT_GE(binary.PageCount, static_cast<int>(2 * kBinaryBytes / TTextPages::kPageBytes));
    EXPECT_TRUE(SameLongText(binary.Pages, QString::fromStdString(Hex())));
    EXPECT_TRUE(SameLongText(binary.Copied, QString::fromStdString(Hex())));

    const ViewerReading& shortText = readings[2];
    EXPECT_EQ(shortText.PageCount, 1);
    EXPECT_FALSE(shortText.PageBarShown) << "a value of one page shows no pages";
    EXPECT_EQ(shortText.Pages, QStringLiteral("short body"));
}

TEST_F(LongValueGuiTest, ViewDataShowsALongValueCutWithItsSize) {
    TViewDataForm view;
    view.SetSource(Factory());
    view.Open("select id, body, picture, tag from dbo.long_notes order by id");
    ASSERT_EQ(view.Model()->rowCount(), 3);
    auto shown = [&](int row, int column) {
        // Asks the model that the grid itself uses, so this is the text its cells show.
        return view.Grid().model()->data(view.Grid().model()->index(row, column), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(0, 1), Cut(Text(), "2.0 MB"));
    EXPECT_EQ(shown(0, 2), Cut(Hex(), "512.0 KB"));
    EXPECT_EQ(shown(1, 1), QStringLiteral("NULL"));
    EXPECT_EQ(shown(0, 3), QStringLiteral("first"));
    // The same cell that shows the cut text gives the full value for copying.
    EXPECT_TRUE(SameLongText(view.Model()->CopyText(0, 1), QString::fromStdString(Text())));
    for (int column = 0; column < 4; ++column) EXPECT_LE(view.Grid().columnWidth(column), 200) << column;
}

// Choosing the table on the first wizard page fills the sample grid with its rows, which follow
// the same rules for cutting as the query windows.
TEST_F(LongValueGuiTest, TheWizardsSourcePreviewShowsALongValueCutWithItsSize) {
    NewWizard<T1To1Wizard>("TableToMongoCollection", manager_);
    Choose(On<QComboBox>(0, "cbbSourceTable"), "long_notes");
    auto* sample = On<QTableWidget>(0, "grdData");
    ASSERT_EQ(sample->rowCount(), 3);
    ASSERT_EQ(sample->columnCount(), 4);
    EXPECT_EQ(sample->item(0, 1)->text(), Cut(Text(), "2.0 MB"));
    // Checks the first 300 digits and the ellipsis, not the size after them. Hexadecimal is ASCII,
    // so substr cannot split a character.
    EXPECT_TRUE(sample->item(0, 2)->text().startsWith(QString::fromStdString(Hex().substr(0, 300)) + QChar(0x2026)));
    EXPECT_EQ(sample->item(0, 3)->text(), QStringLiteral("first"));
    EXPECT_EQ(sample->item(2, 1)->text(), QStringLiteral("short body"));
    for (int column = 0; column < 4; ++column) EXPECT_LE(sample->columnWidth(column), 200) << column;
}

}  // namespace
}  // namespace stilbrook
