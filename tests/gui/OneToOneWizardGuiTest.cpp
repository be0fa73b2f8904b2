/*
 * Drives the table and query wizards through real mouse and key events, then checks page state,
 * the run's log and message line, and the documents stored in MongoDB. A test usually makes a
 * wizard, fills page 0 (source) and page 1 (target), passes the embed page where there is one, and
 * starts the conversion with Next on the summary page. That last click returns when the run has
 * ended, so whatever must happen during a run is queued on a timer or hooked to a signal
 * beforehand. Modal windows are answered by a MessageCatcher that has to be alive before the click
 * that opens them. The tests share the servers set up once for the suite, including the large
 * table "big" used by those that interrupt a run.
 */
#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QLineEdit>
#include <QSpinBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <regex>
#include <utility>
#include <vector>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "mongo/BsonDocument.h"
#include "ui/query/MongoQueryForm.h"
#include "wizard/1To1Wizard.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

/// The table and query wizards on real pages against both test servers.
class OneToOneWizardGuiTest : public test::GuiFixture {
protected:
    // This one-argument function hides the fixture's template of the same name, so the call has to
    // be qualified. Tests mostly ignore the returned reference and reach the wizard through
    // Page(), On() and wizard_.
    T1To1Wizard& NewWizard(const std::string& convertType) { return GuiFixture::NewWizard<T1To1Wizard>(convertType, manager_); }
    // The field grid of the target page has one row per source field: column 0 holds the check
    // mark, column 1 the source name and column 2 the editable target name.
    QTableWidget* Fields() const { return On<QTableWidget>(1, "grdFields"); }
    std::string Output() const { return GuiFixture::Output(ConvertPage()); }
    /// What the convert page's message line says.
    std::string RunMessage() const { return On<QLabel>(ConvertPage(), "lblMessage")->text().toStdString(); }
    /// The first page with its table chosen, its Next the one to press.
    QPushButton* SourceChosen(const QString& table) {
        // The wizard must exist before On() can find the combo box, and the table must be chosen
        // before Next, because page 0 refuses to move on without one.
        NewWizard("TableToMongoCollection");
        Choose(On<QComboBox>(0, "cbbSourceTable"), table);
        return On<QPushButton>(0, "btnNext");
    }
    /// The widget under `spot` as the window system finds it: in the shown
    /// page that holds the spot (the pages of a wizard stand in one place).
    static QWidget* WidgetAt(QPoint spot) {
        // Geometry of a top-level window is in screen coordinates, like `spot`, while childAt()
        // wants window coordinates, hence the mapping. With a window at (100, 100), a spot of
        // (150, 130) is looked up at (50, 30). A spot on bare page background gives no child, and
        // the search goes on to the next window.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Hidden pages keep their geometry, so without the visibility test a page already left
            // could claim the spot. The property keeps out windows that are not wizard pages.
            if (!window->isVisible() || !window->property("stilbrookPage").toBool()) continue;
            if (!window->geometry().contains(spot)) continue;
            if (QWidget* under = window->childAt(window->mapFromGlobal(spot))) return under;
        }
        return nullptr;
    }
    /// Two presses on the spot where `button` is, as the window system
    /// delivers them: each to the widget under the pointer at that moment,
    /// the second within the double-click time of the first; a double click
    /// adds its own event to the second press.
    static void PressTwiceWhere(QWidget* button, bool asDoubleClick) {
        // The spot is fixed in screen coordinates before the first press, since that click hides
        // the page `button` belongs to and the second press must land on the same place.
        const QPoint spot = button->mapToGlobal(button->rect().center());
        // After every press QTest has made, so that the two are close only
        // to each other.
        auto time = static_cast<quint64>(QTest::lastMouseTimestamp) + 1000;
        // The target is looked up anew for each event, so a press after a page change reaches the
        // new page. A failed ASSERT_NE leaves just this lambda, which is why it returns nothing.
        auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
            QWidget* under = WidgetAt(spot);
            ASSERT_NE(under, nullptr);
            // `held` is the button state after the event: left for a press, none for a release.
            QMouseEvent event(type, QPointF(under->mapFromGlobal(spot)), QPointF(spot), Qt::LeftButton, held,
                              Qt::NoModifier);
            // Each event is one millisecond after the previous one. If the first press is at T,
            // its release is at T+1 and the second press at T+2, far inside any usual double-click
            // interval.
            event.setTimestamp(time++);
            QApplication::sendEvent(under, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // sendEvent() delivers at once, so the page change has already happened here. These checks
        // secure the premise of the test: if the second press did not meet a different Next
        // button, a wizard that stays on page 1 would prove nothing.
        QWidget* second = WidgetAt(spot);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->objectName(), "btnNext") << "the next page's Next is under the pointer";
        ASSERT_NE(second, button);
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        if (asDoubleClick) send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // Moves QTest's clock past the presses sent by hand plus one double-click interval. After
        // a double click `time` stands at T+5, so the next QTest click comes later than T+5 plus
        // the interval and counts as a separate one.
        QTest::lastMouseTimestamp = static_cast<int>(time) + QTest::mouseDoubleClickInterval;
    }
    /// After a double click on page 0's Next: the wizard stands on page 1,
    /// whose own Next, pressed later, still moves on.
    void ExpectOnePageOn() {
        EXPECT_TRUE(Page(1)->isVisible());
        EXPECT_FALSE(Page(0)->isVisible());
        EXPECT_FALSE(Page(2)->isVisible()) << "the second press skipped the target page";
        Click(Page(1), "btnNext");
        EXPECT_TRUE(Page(2)->isVisible()) << "a later Next is a Next";
    }
    // `repeated` sets the auto-repeat flag, which is how Qt tells the events of a held key from a
    // fresh press. Delivery is synchronous, so page visibility can be checked right after the
    // call.
    static void SendEnter(QWidget* page, bool repeated) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(page, &press);
    }
    /// With "big", 300,000 rows: long enough a run to act on while it goes.
    static void SetUpTestSuite() {
        // The fixture's set-up goes first because servers_ is used on the next line. The GO line
        // there separates the two SQL batches.
        GuiFixture::SetUpTestSuite();
        servers_->RunSql("DemoShop", std::string(test::kDigitsSql) + "GO\n" + test::BigTableSql("big", 300000));
    }
};

// Follows one renamed field from the grid to the stored document: "first_name" becomes "firstName"
// on page 1, and both the viewer and the collection itself must show the new name.
TEST_F(OneToOneWizardGuiTest, ATableGoesThroughEveryPageIntoItsCollection) {
    NewWizard("TableToMongoCollection");
    ASSERT_TRUE(Page(0)->isVisible());
    EXPECT_EQ(Page(0)->windowTitle(), "Source");
    EXPECT_FALSE(On<QPushButton>(0, "btnBack")->isVisible());
    auto* schemas = On<QComboBox>(0, "cbbSourceSchema");
    EXPECT_EQ(schemas->currentText(), "dbo");
    // findText() gives -1 for a missing entry, so 0 or more means the schema is listed.
    EXPECT_GE(schemas->findText("sales"), 0);

    Choose(On<QComboBox>(0, "cbbSourceTable"), "customers");
    auto* sample = On<QTableWidget>(0, "grdData");
    EXPECT_EQ(sample->rowCount(), 10) << "the first ten rows";
    EXPECT_EQ(sample->columnCount(), 12);
    EXPECT_EQ(sample->horizontalHeaderItem(1)->text(), "first_name");
    for (int column = 0; column < sample->columnCount(); ++column) EXPECT_LE(sample->columnWidth(column), 200);

    Click(Page(0), "btnNext");
    ASSERT_TRUE(Page(1)->isVisible());
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_EQ(On<QComboBox>(1, "cbbDestCollection")->currentText(), "customers");
    EXPECT_EQ(On<QComboBox>(1, "cbbLoadType")->currentText(), "Append");
    ASSERT_EQ(Fields()->rowCount(), 12);
    EXPECT_EQ(Fields()->item(1, 1)->text(), "first_name");
    EXPECT_EQ(Fields()->item(1, 2)->text(), "first_name") << "mapped by name";
    EXPECT_EQ(Fields()->item(0, 0)->checkState(), Qt::Checked);
    // Changes the target name only; the source name in column 1 stays, so the row still reads
    // first_name from the table.
    Fields()->item(1, 2)->setText("firstName");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Replace");

    Click(Page(1), "btnNext");
    // Table wizards have an embed page between target and summary, and query wizards do not. Later
    // pages are therefore addressed through SummaryPage() and ConvertPage() instead of fixed
    // numbers.
    PassEmbedPage();
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    QString summary = On<QPlainTextEdit>(SummaryPage(), "memSummary")->toPlainText();
    EXPECT_NE(summary.indexOf("customers"), -1);
    // Both wordings are accepted because the text depends on whether the collection already holds
    // documents, and other tests of this suite load customers too.
    EXPECT_NE(summary.indexOf(QRegularExpression("Replace: (fills customers|replaces the \\d+ documents of "
                                                 "customers) when the load has verified")),
              -1)
        << summary.toStdString();
    EXPECT_FALSE(On<QSpinBox>(SummaryPage(), "edtConvertRows")->isVisible()) << "All rows: no count";

    // Blocks until the conversion is over, so the checks below see the final button states: Close
    // enabled, Stop disabled.
    Click(Page(SummaryPage()), "btnNext");
    ASSERT_TRUE(Page(ConvertPage())->isVisible());
    EXPECT_TRUE(On<QPushButton>(ConvertPage(), "btnClose")->isEnabled()) << "the run is over";
    EXPECT_FALSE(On<QPushButton>(ConvertPage(), "btnStop")->isEnabled());

    // The viewer has to be set before View is pressed. It opens modally, so the click below
    // returns only after the catcher has run its handler, which copies the texts, and then closed
    // the dialog.
    wizard_->Configuration().OnView = &TMongoQueryForm::ShowModalOnTarget;
    std::string viewed;
    test::MessageCatcher views(QMessageBox::Ok, [&](QDialog* dialog) {
        auto* view = dialog->findChild<TMongoQueryForm*>();
        // A dialog without a query form leaves `viewed` empty, and the checks after the click then
        // fail.
        if (view == nullptr) return;
        viewed = view->StatusText().toStdString() + "\n" + view->ResultText().toStdString();
    });
    Click(Page(ConvertPage()), "btnView");
    // The wizard's View is the query window: the first page of the collection.
    EXPECT_EQ(viewed.rfind("25 records in ", 0), 0u) << viewed.substr(0, 200);
    EXPECT_NE(viewed.find("Documents 1 to 25, more with Next Page."), std::string::npos) << viewed.substr(0, 200);
    EXPECT_NE(viewed.find("\"firstName\""), std::string::npos);

    // Reads the collection directly from the server, so the renamed field is proved independently
    // of what the viewer displayed.
    const std::vector<TBsonDocument> documents = servers_->Documents(kMongoDatabase, "customers");
    const std::string output = Output();
    ASSERT_FALSE(documents.empty()) << output;
    EXPECT_TRUE(documents[0].Has("firstName")) << documents[0].ToJson();
    EXPECT_FALSE(documents[0].Has("first_name"));
    EXPECT_NE(output.find("1200"), std::string::npos) << "every row read is accounted for:\n" << output;
}

TEST_F(OneToOneWizardGuiTest, ADoubleClickOnNextMovesOnePage) {
    PressTwiceWhere(SourceChosen("customers"), true);
    ExpectOnePageOn();
}

// Sends the same two presses without a double-click event, so the wizard cannot rely on that event
// type to recognise the second press.
TEST_F(OneToOneWizardGuiTest, TwoQuickClicksOnNextMoveOnePage) {
    PressTwiceWhere(SourceChosen("customers"), false);
    ExpectOnePageOn();
}

TEST_F(OneToOneWizardGuiTest, QTestsDoubleClickOnNextMovesOnePage) {
    QPushButton* next = SourceChosen("customers");
    // Taken before the click, while `next` is still on the visible page; afterwards the same spot
    // belongs to page 1.
    const QPoint spot = next->mapToGlobal(next->rect().center());
    QTest::mouseClick(next, Qt::LeftButton);
    QWidget* under = WidgetAt(spot);
    ASSERT_NE(under, nullptr);
    ASSERT_EQ(under->objectName(), "btnNext");
    ASSERT_NE(under, next) << "the next page's Next is under the pointer";
    QTest::mouseDClick(under, Qt::LeftButton);
    QTest::mouseRelease(under, Qt::LeftButton);
    ExpectOnePageOn();
}

// The first Enter is a fresh press and moves to page 1. The two auto-repeats must be ignored
// there, and the last fresh press must work again, so ignoring repeats may not block the key for
// good.
TEST_F(OneToOneWizardGuiTest, AHeldEnterMovesOnePage) {
    SourceChosen("customers");
    SendEnter(Page(0), false);
    ASSERT_TRUE(Page(1)->isVisible());
    SendEnter(Page(1), true);
    SendEnter(Page(1), true);
    EXPECT_TRUE(Page(1)->isVisible());
    EXPECT_FALSE(Page(2)->isVisible()) << "the repeats of the held Enter skipped the target page";
    SendEnter(Page(1), false);
    EXPECT_TRUE(Page(2)->isVisible()) << "Enter pressed again is a Next";
}

TEST_F(OneToOneWizardGuiTest, EveryPageKeepsTheUserOnItWithItsMessage) {
    NewWizard("TableToMongoCollection");
    {
        // The catcher must exist before the click, because the message box blocks until it is
        // answered. A new catcher in each scope starts with empty Texts, so the comparison covers
        // exactly the messages of one click.
        test::MessageCatcher messages;
        Click(Page(0), "btnNext");
        EXPECT_EQ(messages.Texts, (std::vector<std::string>{"choice or input table name"}));
    }
    EXPECT_TRUE(Page(0)->isVisible());
    Choose(On<QComboBox>(0, "cbbSourceTable"), "suppliers");
    Click(Page(0), "btnNext");
    // A name MongoDB would refuse is caught here, not by the run.
    for (const auto& [name, why] : std::vector<std::pair<QString, std::string>>{
             {"orders$2024", "it holds \"$\""},
             {"system.views", "names starting with \"system.\" are MongoDB's own"},
             {"stilbrook.staging.suppliers", "names starting with \"stilbrook.\" are kept for this program's own use"}}) {
        auto* collection = On<QComboBox>(1, "cbbDestCollection");
        collection->setEditText(name);
        // Qt emits textEdited only for typing by the user, not for setEditText(), so the signal is
        // raised by hand to make the page treat the name as typed.
        emit collection->lineEdit()->textEdited(name);
        test::MessageCatcher messages;
        Click(Page(1), "btnNext");
        // For "orders$2024" the expected text is: MongoDB cannot take the collection name
        // "orders$2024": it holds "$". The page must show this one message and stay open.
        EXPECT_EQ(messages.Texts, (std::vector<std::string>{"MongoDB cannot take the collection name \"" +
                                                              name.toStdString() + "\": " + why + "."}));
        EXPECT_TRUE(Page(1)->isVisible());
    }
    On<QComboBox>(1, "cbbDestCollection")->setEditText("suppliers");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("suppliers");
    // Gives the third row the target name already used by the first. Rows count from 0 and the
    // message from 1, so row 2 is reported as field #3, and the grid then moves its current row to
    // 2.
    Fields()->item(2, 2)->setText("supplier_id");
    {
        test::MessageCatcher messages;
        Click(Page(1), "btnNext");
        EXPECT_EQ(messages.Texts, (std::vector<std::string>{"field #3 should not same as field #1 please change it."}));
    }
    EXPECT_TRUE(Page(1)->isVisible());
    EXPECT_EQ(Fields()->currentRow(), 2);
    // The duplicate name is still in the grid, yet with no field checked the only message is the
    // one about the empty selection.
    QTest::mouseClick(On<QPushButton>(1, "btnSelectNone"), Qt::LeftButton);
    {
        test::MessageCatcher messages;
        Click(Page(1), "btnNext");
        EXPECT_EQ(messages.Texts, (std::vector<std::string>{"please select table fields."}));
    }
    Click(Page(1), "btnBack");
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_EQ(On<QComboBox>(0, "cbbSourceTable")->currentText(), "suppliers") << "Back keeps the values";
}

TEST_F(OneToOneWizardGuiTest, CancelOnAnyPageClosesTheWholeWizard) {
    NewWizard("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "warehouses");
    Click(Page(0), "btnNext");
    bool returned = false;
    // Queued before the wait because WaitUntilClosed() blocks; the click runs inside its event
    // loop. The wait is on page 0, which is hidden by now but not closed, so it ends only when
    // Cancel on page 1 closes the whole wizard.
    QTimer::singleShot(0, [&] { Click(Page(1), "btnCancel"); });
    Page(0)->WaitUntilClosed();
    returned = true;
    EXPECT_TRUE(returned);
    ASSERT_EQ(wizard_->Pages().Size(), 5u) << "source, target, embedded tables, summary, convert";
    // Covers the pages that were never shown as well: they too must be closed and not merely
    // hidden.
    for (std::size_t i = 0; i < wizard_->Pages().Size(); ++i) {
        EXPECT_TRUE(Page(i)->IsClosed()) << i;
        EXPECT_FALSE(Page(i)->isVisible()) << i;
    }
}

TEST_F(OneToOneWizardGuiTest, AQueryRunsIntoTheProposedCollection) {
    NewWizard("QueryToMongoCollection");
    auto* editor = Page(0)->findChild<QsciScintilla*>(QStringLiteral("edtSql"));
    ASSERT_NE(editor, nullptr);
    editor->setText("select code, name from sales.regions");
    // Runs the query for its fields and fills the sample grid. The result has four rows, the same
    // number that must be in the collection at the end.
    Click(Page(0), "btnGetFields");
    EXPECT_EQ(On<QTableWidget>(0, "grdData")->rowCount(), 4);
    Click(Page(0), "btnNext");
    ASSERT_TRUE(Page(1)->isVisible());
    EXPECT_EQ(On<QComboBox>(1, "cbbDestCollection")->currentText(), "Data");
    On<QComboBox>(1, "cbbDestCollection")->setEditText("regions_from_query");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("regions_from_query");
    EXPECT_EQ(Fields()->rowCount(), 2);
    Click(Page(1), "btnNext");
    EXPECT_FALSE(HasPage("TEmbedDlg")) << "a query's rows have no relationships to embed by";
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    Click(Page(SummaryPage()), "btnNext");
    EXPECT_EQ(servers_->Count(kMongoDatabase, "regions_from_query"), 4) << Output();
}

TEST_F(OneToOneWizardGuiTest, StopEndsALongRunWithinASecondAndTheCountsAddUp) {
    NewWizard("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "big");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    PassEmbedPage();

    using Clock = std::chrono::steady_clock;
    Clock::time_point stoppedAt;
    bool stopEnabledDuringRun = false;
    // Has to be queued before the click that starts the run, since that click does not return
    // until the run is over. The timer then fires inside the run's event processing.
    QTimer::singleShot(300, [&] {
        auto* stop = On<QPushButton>(ConvertPage(), "btnStop");
        // The states are kept in a flag and asserted after the run. Stop must be enabled and Back
        // disabled while rows are being converted.
        stopEnabledDuringRun = stop->isEnabled() && !On<QPushButton>(ConvertPage(), "btnBack")->isEnabled();
        stoppedAt = Clock::now();
        QTest::mouseClick(stop, Qt::LeftButton);
        EXPECT_TRUE(On<QPushButton>(ConvertPage(), "btnClose")->isEnabled()) << "Close is usable once Stop is pressed";
    });
    Click(Page(SummaryPage()), "btnNext");
    const auto ended = Clock::now();
    // The flag stays false if the run ended before the timer fired or before it found Stop
    // enabled. This must be asserted before the duration is computed, because `stoppedAt` is only
    // meaningful once the timer has run.
    ASSERT_TRUE(stopEnabledDuringRun) << "the run was over before Stop was pressed:\n" << Output();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - stoppedAt).count(), 1000);

    const std::string output = Output();
    std::size_t stops = 0;
    // Counts the occurrences by searching again one character after each hit; the log must report
    // the stop exactly once.
    for (std::size_t at = output.find("Stopped"); at != std::string::npos; at = output.find("Stopped", at + 1)) ++stops;
    EXPECT_EQ(stops, 1u) << output;
    // The count equals this run's rows only if the collection held nothing before. With 120000
    // documents stored, the log must say "Verified: 120000 rows read, 120000 written".
    const std::int64_t stored = servers_->Count(kMongoDatabase, "big");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 300000) << "the run stopped early";
    EXPECT_NE(output.find("Verified: " + std::to_string(stored) + " rows read, " + std::to_string(stored) + " written"),
              std::string::npos)
        << "every row read is in MongoDB:\n" << output;
}

/// The close box during a run asks; No lets the run go on, Yes stops it and
/// closes the wizard once the run has ended, the counts still adding up.
TEST_F(OneToOneWizardGuiTest, ClosingTheWizardDuringARunAsksWhetherToStopIt) {
    NewWizard("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "big");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    PassEmbedPage();

    const std::string question = "A conversion is running. Stop it and close the wizard?";
    int asked = 0;
    test::MessageCatcher answers([&](const std::string& text) {
        // Any other message box gets No and is not counted, so `asked` counts the close question
        // alone.
        if (text != question) return QMessageBox::No;
        // The counter goes up before the comparison: the first question makes it 1 and gets No,
        // the second makes it 2 and gets Yes. The later check for exactly 2 rules out a further
        // question.
        return ++asked == 1 ? QMessageBox::No : QMessageBox::Yes;
    });
    bool runningAfterNo = false;
    QTimer::singleShot(300, [&] {
        // close() returns after the catcher has answered the question with No, so the next line
        // sees the state the refusal left behind.
        Page(ConvertPage())->close();
        runningAfterNo = On<QPushButton>(ConvertPage(), "btnStop")->isEnabled() && Page(ConvertPage())->isVisible();
        // At once, while the run surely goes on.
        QTimer::singleShot(0, [&] { Page(ConvertPage())->close(); });
    });
    Click(Page(SummaryPage()), "btnNext");
    // The page may close shortly after the click returns. qWait() keeps events going, for up to 50
    // times 20 ms, about one second, and the loop ends early once the page is gone.
    for (int i = 0; i < 50 && Page(ConvertPage())->isVisible(); ++i) QTest::qWait(20);

    EXPECT_TRUE(runningAfterNo) << "No lets the run go on:\n" << Output();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(Page(ConvertPage())->isVisible()) << "Yes closes the wizard after the run";
    const std::string output = Output();
    std::smatch verified;
    ASSERT_TRUE(std::regex_search(output, verified, std::regex(R"(Verified: (\d+) rows read, (\d+) written, 0 rejected)")))
        << output;
    EXPECT_EQ(verified[1], verified[2]);
    EXPECT_LT(std::stoll(verified[1]), 300000) << "the run stopped early";
    EXPECT_NE(output.find("Stopped"), std::string::npos) << output;
}

TEST_F(OneToOneWizardGuiTest, AFinishedRunSaysSoWithItsRowsAndRate) {
    SourceChosen("warehouses");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    ASSERT_TRUE(Page(ConvertPage())->isVisible());
    const std::string output = Output();
    std::smatch verified;
    // The \1 demands that the written count repeats the read count, so the pattern matches only
    // when every row arrived.
    ASSERT_TRUE(std::regex_search(output, verified, std::regex(R"(Verified: (\d+) rows read, \1 written, 0 rejected)")))
        << output;
    const std::string message = RunMessage();
    std::smatch said;
    // regex_match needs the whole message to fit, so extra text such as an error hint fails here.
    // "Finished: 12 rows in 00:00:00.250, 48 rows/s." would give 12 as said[1] and 48 as said[2].
    ASSERT_TRUE(std::regex_match(message, said, std::regex(R"(Finished: (\d+) rows in \d\d:\d\d:\d\d\.\d{3}, (\d+) rows/s\.)")))
        << message << "\n" << output;
    EXPECT_EQ(said[1], verified[1]) << "every row of warehouses";
    EXPECT_GT(std::stoll(said[2]), 0);
}

/// Rows the target refused do not make the run a failure; the message
/// still points to the log that names them.
TEST_F(OneToOneWizardGuiTest, AFinishedRunWithRejectedRowsPointsToTheLog) {
    SourceChosen("customers");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    const std::string output = Output();
    // The counts add up: 1196 written plus 4 rejected are the 1200 rows read. The message line
    // below must give the written rows, not the read ones.
    ASSERT_NE(output.find("Verified: 1200 rows read, 1196 written, 4 rejected"), std::string::npos) << output;
    const std::string message = RunMessage();
    EXPECT_TRUE(std::regex_match(message, std::regex(R"(Finished: 1196 rows in \S+, [1-9]\d* rows/s\.    Error, please see log\.\s*)")))
        << message;
}

/// The message line gives the rows per second while the run goes; Stop
/// ends it with "Stopped" and the rows the report verified.
TEST_F(OneToOneWizardGuiTest, ALongRunShowsItsRateAndAStoppedRunSaysSo) {
    SourceChosen("big");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    PassEmbedPage();

    auto* bar = On<QProgressBar>(ConvertPage(), "pbConvert");
    std::string whileRunning;
    int refreshes = 0;
    // The bar moves before the message of the same refresh: at its second
    // move the message shows the first refresh's rate.
    QObject::connect(bar, &QProgressBar::valueChanged, Page(ConvertPage()), [&](int value) {
        // Values of 0 or less return before the counter is touched, so a reset of the bar is not a
        // refresh. The counter then reaches 2 once; from the third move on the handler returns
        // again and Stop is not pressed twice.
        if (value <= 0 || ++refreshes != 2) return;
        whileRunning = RunMessage();
        QTest::mouseClick(On<QPushButton>(ConvertPage(), "btnStop"), Qt::LeftButton);
    });
    Click(Page(SummaryPage()), "btnNext");
    // With fewer than two moves `whileRunning` would still be empty and Stop never pressed, so the
    // checks below would have nothing to look at.
    ASSERT_GE(refreshes, 2) << Output();
    EXPECT_TRUE(std::regex_match(whileRunning, std::regex(R"(Converting\.\.\.    [1-9]\d* rows/s)"))) << whileRunning;

    const std::string output = Output();
    std::smatch verified;
    ASSERT_TRUE(std::regex_search(output, verified, std::regex(R"(Verified: (\d+) rows read, (\d+) written)"))) << output;
    ASSERT_LT(std::stoll(verified[2]), 300000) << "the run stopped early";
    const std::string message = RunMessage();
    // The pattern is built from the written count in the log, so the message line and the report
    // must agree on the same number.
    EXPECT_TRUE(std::regex_match(message, std::regex("Stopped: " + verified[2].str() +
                                                     R"( rows in \d\d:\d\d:\d\d\.\d{3}, [1-9]\d* rows/s\.)")))
        << message;
}

TEST_F(OneToOneWizardGuiTest, AFailedRunSaysSo) {
    // The table must exist while the source and target pages read it. It is dropped after those
    // pages are passed, so the failure arises in the run itself and not in a page's checks.
    servers_->RunSql("DemoShop", "create table dbo.gone_before_run (id int primary key, name varchar(20));\n"
                                 "insert into dbo.gone_before_run values (1, 'one'), (2, 'two');\n");
    SourceChosen("gone_before_run");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    PassEmbedPage();
    servers_->RunSql("DemoShop", "drop table dbo.gone_before_run;\n");
    // Answers any message box the failing run may open, which would otherwise block the click; its
    // texts are not checked.
    test::MessageCatcher messages;
    Click(Page(SummaryPage()), "btnNext");
    ASSERT_TRUE(Page(ConvertPage())->isVisible());
    const std::string message = RunMessage();
    // rfind() with position 0 can match only at the start, so a result of 0 means the message
    // begins with this text. The elapsed time after it varies and is left out.
    EXPECT_EQ(message.rfind("Failed: 0 rows in ", 0), 0u) << message << "\n" << Output();
    EXPECT_NE(Output().find("Convert Failed"), std::string::npos) << Output();
}

}  // namespace
}  // namespace stilbrook
