// Renders every wizard page and the main window with its dialogs on the
// demo data, as a user sees them, into PNG files:
// stilbrook_screenshots <folder>. scripts/screenshots.sh runs it.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiLogon.h"
#include "gui/screenshots/BatchFileShots.h"
#include "gui/screenshots/CreateTableShots.h"
#include "gui/screenshots/MainWindowShots.h"
#include "gui/screenshots/ShotFile.h"
#include "session/SessionManager.h"
#include "support/FakePrompts.h"
#include "ui/main/SessionSaveDlg.h"
#include "wizard/1To1Wizard.h"
#include "wizard/NTo1Wizard.h"
#include "wizard/NToNWizard.h"
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

/// One wizard on the demo data, driven page by page; each page is saved as
/// "<prefix>-<n>-<step>.png" while it is shown.
template <class TWizard>
class WizardShots {
public:
    WizardShots(const std::string& convertType, QString folder, QString prefix)
        : manager_(prompts_), folder_(std::move(folder)), prefix_(std::move(prefix)) {
        // The wizard gets a reference to the conversion type's options and the session manager,
        // then is created and shown at once, so its pages can be reached as soon as the
        // constructor returns.
        wizard_ = std::make_unique<TWizard>(TConvertTypeOptions(convertType), manager_);
        wizard_->Create();
        wizard_->Show();
    }

    QWidget* Page(std::size_t index) const { return dynamic_cast<TWizardDlg*>(&wizard_->Pages()[index]); }
    template <class T>
    T* On(std::size_t page, const char* name) const {
        return Page(page)->template findChild<T*>(QString::fromLatin1(name));
    }
    void Choose(std::size_t page, const char* combo, const QString& text) const {
        QComboBox* box = On<QComboBox>(page, combo);
        const int index = box->findText(text, Qt::MatchExactly);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    TWizard& Wizard() const { return *wizard_; }
    void Click(std::size_t page, const char* button) const {
        QTest::mouseClick(On<QPushButton>(page, button), Qt::LeftButton);
    }
    void Shoot(std::size_t page, const QString& step) const {
        Save(Page(page), folder_, prefix_ + "-" + QString::number(page + 1) + "-" + step);
    }
    /// The page at the smallest window size a form must still fit, as
    /// "<prefix>-<n>-<step>-small.png".
    void ShootSmall(std::size_t page, const QString& step) const {
        SaveAt(Page(page), folder_, prefix_ + "-" + QString::number(page + 1) + "-" + step + "-small",
               QSize(kSmallShotWidth, kSmallShotHeight));
    }
    /// From page `first` on: each page saved under its step's name, then Next.
    void ShootOnward(std::size_t first, const std::vector<QString>& steps) const {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Shoot(first + i, steps[i]);
            if (i + 1 < steps.size()) Click(first + i, "btnNext");
        }
    }
    /// Saves the modal dialog `open` shows, then closes it.
    void ShootModal(const QString& name, const std::function<void()>& open) const {
        QTimer::singleShot(100, [this, name] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Save(modal, folder_, prefix_ + "-" + name, false);
                modal->close();
            }
        });
        open();
    }

private:
    // Members are built in this order and destroyed in reverse: the manager is built on the
    // prompts, and the wizard goes before the manager it was given.
    test::FakePrompts prompts_;
    TSessionManager manager_;
    std::unique_ptr<TWizard> wizard_;
    QString folder_;
    QString prefix_;
};

/// Makes the tree's row of `key` current, as a click on it would.
void ChooseNode(QTreeWidget* tree, const QString& key) {
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toString() == key) tree->setCurrentItem(*it);
    }
}

/// Takes the relationship of `field` in the Add dialog that `open` shows.
void TakeOffered(const QString& field, const std::function<void()>& open) {
    QTimer::singleShot(100, [field] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grdRelations"));
        for (int row = 0; grid != nullptr && row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == field) grid->selectRow(row);
        }
        dialog->accept();
    });
    open();
}

/// Orders with their lines, each line's product with its tags, and the
/// order's customer, all added from the catalogue's foreign keys as a user
/// would; the Add dialog over the lines node.
void EmbeddedTablesWizard(const QString& folder) {
    WizardShots<T1To1Wizard> shots("TableToMongoCollection", folder, "orders");
    shots.Choose(0, "cbbSourceTable", "orders");
    shots.Click(0, "btnNext");
    shots.Click(1, "btnNext");
    auto* tree = shots.On<QTreeWidget>(2, "trvDocument");
    auto add = [&](const QString& node, const QString& field) {
        ChooseNode(tree, node);
        TakeOffered(field, [&] { shots.Click(2, "btnAddEmbed"); });
    };
    add("/", "order_items");
    auto* name = shots.On<QLineEdit>(2, "edtEmbedField");
    name->setText("lines");
    emit name->textEdited(name->text());
    add("e:lines", "product");
    add("e:lines.product", "tags");
    add("/", "customer");
    ChooseNode(tree, "e:lines");
    shots.Click(2, "btnRefreshPreview");
    shots.Shoot(2, "embedded-tables");
    shots.ShootSmall(2, "embedded-tables");
    shots.ShootModal("embed-add", [&] { shots.Click(2, "btnAddEmbed"); });
    shots.ShootModal("embed-declare", [&] { shots.Click(2, "btnDeclareEmbed"); });
}

/// A nightly merge: the rows changed since the last run, by created_at,
/// each replacing the document of its primary key, each collection
/// compared with its source once loaded.
void TableWizard(const QString& folder) {
    WizardShots<T1To1Wizard> shots("TableToMongoCollection", folder, "table");
    shots.Choose(0, "cbbSourceTable", "customers");
    shots.Choose(0, "cbbIncrementalColumn", "created_at (datetime2)");
    shots.Shoot(0, "source");
    shots.Click(0, "btnNext");
    shots.Choose(1, "cbbLoadType", "Merge");
    shots.On<QCheckBox>(1, "chkSyncDeletes")->click();
    shots.Shoot(1, "target");
    shots.Click(1, "btnNext");
    shots.Click(2, "btnNext");
    shots.On<QCheckBox>(3, "chkVerifyContent")->click();
    shots.ShootOnward(3, {"summary", "convert"});
}

void QueryWizard(const QString& folder) {
    WizardShots<T1To1Wizard> shots("QueryToMongoCollection", folder, "query");
    shots.On<QsciScintilla>(0, "edtSql")->setText(
        "select o.order_id, o.order_date, c.first_name, c.last_name, o.total\n"
        "from dbo.orders o\n"
        "join dbo.customers c on c.customer_id = o.customer_id\n"
        "where o.status = 'shipped'");
    // Pressed before the first shot, so that the source page is saved after the query's fields
    // were asked for.
    shots.Click(0, "btnGetFields");
    shots.ShootOnward(0, {"source", "target", "summary", "convert"});
}

void SimilarTablesWizard(const QString& folder) {
    WizardShots<TNTo1Wizard> shots("TableSetToMongoCollection", folder, "similar-tables");
    shots.Choose(0, "cbbSourceSchema", "sales");
    // Comes after the schema choice, which decides the tables in the list. Unchecking the first
    // one shows that a set can leave tables out.
    shots.On<QTableWidget>(0, "grdTableList")->item(0, 0)->setCheckState(Qt::Unchecked);
    // Sets a control of the second page while the first is still in front; the pages exist from
    // the start, so this needs no Next.
    shots.Choose(1, "cbbLoadType", "Replace");
    shots.ShootOnward(0, {"source-set", "target", "summary", "convert"});
}

void TablesToCollectionsWizard(const QString& folder) {
    WizardShots<TNToNWizard> shots("TableSetToMongoCollectionSet", folder, "tables");
    shots.ShootOnward(0, {"source-set", "targets", "item-map"});
    auto* items = shots.On<QTableWidget>(2, "grdTables");
    for (int row = 0; row < items->rowCount(); ++row) {
        if (items->item(row, 2)->text() != "To Be Created") {
            shots.ShootModal("map-fields", [&] { emit items->cellClicked(row, 3); });
            break;
        }
    }
    shots.Click(2, "btnNext");
    shots.Choose(3, "cbbEmbedCollection", "products");
    ChooseNode(shots.On<QTreeWidget>(3, "trvDocument"), "/");
    shots.Click(3, "btnRefreshPreview");
    shots.Shoot(3, "embedded-tables");
    shots.Click(3, "btnNext");
    // A nightly job of many tables: scheduled runs load four at once.
    shots.On<QSpinBox>(4, "edtWorkers")->setValue(4);
    shots.ShootSmall(4, "summary");
    shots.ShootOnward(4, {"summary", "convert"});
}

void SaveSessionDialog(const QString& folder) {
    TSessionSaveDlg dialog(nullptr, "Save Session (From : DB: DemoShop, Table: dbo.customers  To : Collection: customers)",
                           "", "Table To Collection Session(*.uld)|*.uld", "uld");
    // Shown without blocking, so it can be saved directly and needs no timer.
    dialog.show();
    Save(&dialog, folder, "save-session", false);
}

}  // namespace
}  // namespace stilbrook

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stilbrook_screenshots <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    try {
        auto servers = stilbrook::test::E2eServers::WithDemoShop("Shots-Demo-1");
        {
            stilbrook::test::GuiLogon logon(*servers);
            stilbrook::TableWizard(folder);
            stilbrook::QueryWizard(folder);
            stilbrook::SimilarTablesWizard(folder);
            stilbrook::TablesToCollectionsWizard(folder);
            stilbrook::EmbeddedTablesWizard(folder);
            stilbrook::SaveSessionDialog(folder);
            stilbrook::CreateTableShots(folder);
        }
        stilbrook::MainWindowShots(folder, *servers, "Shots-Demo-1");
        stilbrook::BatchFileShots(folder, *servers);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stilbrook_screenshots: %s\n", error.what());
        return 1;
    }
    return 0;
}
