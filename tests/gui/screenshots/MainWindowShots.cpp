#include "gui/screenshots/MainWindowShots.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Stilbrook.h"
#include "e2e/E2eServers.h"
#include "gui/LogonDialogDriver.h"
#include "gui/screenshots/ShotFile.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "support/IsolatedUserDirs.h"
#include "ui/logon/PellucorLogonForm.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/DialogFactory.h"
#include "ui/main/MainForm.h"
#include "ui/main/MongoObjectView.h"
#include "ui/main/DBConvertFormManager.h"
#include "ui/main/MongoConvertFormManager.h"
#include "ui/query/MongoQueryForm.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/SqlForm.h"
#include "ui/query/ViewDataForm.h"
#include "ui/wizard/WizardPageRegistration.h"

namespace stilbrook {

namespace {

/// A few documents, so the target tree and its query window show something.
void FillTarget(const test::E2eServers& servers) {
    TMongoClient client({"127.0.0.1", servers.Mongo().Port(), "shop", "", ""});
    const char* customers[] = {
        R"({"customer_id": 1, "first_name": "Ada", "last_name": "Lovelace", "city": "London"})",
        R"({"customer_id": 2, "first_name": "Grace", "last_name": "Hopper", "city": "Arlington"})",
        R"({"customer_id": 3, "first_name": "Edgar", "last_name": "Codd", "city": "Portland"})"};
    for (const char* customer : customers) client.Insert("customers", TBsonDocument::FromJson(customer));
    client.Insert("audit", TBsonDocument::FromJson(R"({"event": "import", "rows": 3})"));
}

void FillLogon(QWidget& dialog, const test::E2eServers& servers, const std::string& sqlPassword) {
    test::LogonDialogDriver logon(dialog, servers);
    logon.FillSource(sqlPassword);
    logon.Connect("tsSource");
    logon.FillTarget("shop");
    logon.Connect("tsDest");
}

/// Saves the modal window `open` shows (after `prepare` ran on it), then
/// closes it.
void ShootModal(const QString& folder, const QString& name, const std::function<void()>& open,
                const std::function<void(QWidget*)>& prepare = {}) {
    QTimer::singleShot(200, [folder, name, prepare] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (prepare) prepare(modal);
            Save(modal, folder, name, false);
            modal->close();
        }
    });
    open();
}

/// The MongoDB window's tree and paging, an SQL script's messages and the
/// View Data window, each on the demo data.
void QueryWindowShots(const QString& folder, TMainForm& main) {
    TMongoQueryForm& mongo = main.MongoWindows().ShowMongoQuery("db.customers.find({country: \"FR\"}).sort({customer_id: 1})", "");
    mongo.NextPage();
    mongo.findChild<QTabWidget*>(QStringLiteral("pgcResult"))->setCurrentIndex(1);
    QTreeWidget& tree = mongo.ResultTree();
    for (int i = 0; i < 2 && i < tree.topLevelItemCount(); ++i) tree.topLevelItem(i)->setExpanded(true);
    Save(&main, folder, "mongo-query-tree");

    TSqlForm& sql = main.SqlWindows().NewSqlWindow("Source SQL Server:");
    sql.SetSql("DEFINE region=\"West\"\n"
               "update dbo.customers set city = city where customer_id <= 1000;\n"
               "update dbo.customers set city = city where customer_id > 1000;\n"
               "select count(*) from dbo.no_such_table where region = '&&region';\n");
    sql.Run();
    Save(&main, folder, "sql-window-script");

    // A keyed table's rows with the email column picked and an edit cached.
    TSqlForm& rows = main.SqlWindows().NewSqlWindow("Source SQL Server:");
    rows.SetSql("select customer_id, first_name, last_name, email, city, country from dbo.customers order by customer_id");
    rows.Run();
    if (rows.Model() != nullptr && rows.Model()->rowCount() > 2) {
        rows.Model()->setData(rows.Model()->index(1, 4), QStringLiteral("Lyon"));
        rows.Model()->DeleteRow(2);
        auto* grid = rows.findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"));
        emit grid->horizontalHeader()->sectionClicked(3);
    }
    Save(&main, folder, "sql-window-grid");

    main.findChild<QTabWidget*>(QStringLiteral("pgcObjects"))->setCurrentIndex(0);
    ShootModal(folder, "view-data", [] { TViewDataForm::ShowTable("dbo", "customers"); });

    // Text typed and not saved: closing its tab asks first (Cancel keeps it).
    TSqlForm& draft = main.SqlWindows().NewSqlWindow("Source SQL Server:");
    auto* editor = draft.findChild<QsciScintilla*>(QStringLiteral("edtSql"));
    editor->insert(QStringLiteral("select order_id, total from dbo.orders where total > 100"));
    ShootModal(folder, "sql-window-save-prompt",
               [&main] { emit main.ChildTabs().tabCloseRequested(main.ChildTabs().count() - 1); });
    // Kept by Cancel; nothing later should ask about it again.
    editor->setModified(false);
}

QTreeWidgetItem* Node(QTreeWidget* tree, const QString& folder, const QString& name) {
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        if (child->text(0) != folder) continue;
        for (int j = 0; j < child->childCount(); ++j) {
            if (child->child(j)->text(0) == name) return child->child(j);
        }
    }
    return nullptr;
}

/// The main window with a wizard page over it, as on a desktop.
void ShootWizardOverMain(const QString& folder, TMainForm& main) {
    QTimer::singleShot(300, [folder, &main] {
        QWidget* page = QApplication::activeModalWidget();
        if (page == nullptr) return;
        if (auto* table = page->findChild<QComboBox*>(QStringLiteral("cbbSourceTable"))) {
            int index = table->findText(QStringLiteral("customers"));
            table->setCurrentIndex(index);
            emit table->activated(index);
        }
        page->resize(980, 640);
        QApplication::processEvents();
        QPixmap desktop = main.grab();
        QPainter painter(&desktop);
        const QPoint at((desktop.width() - page->width()) / 2, (desktop.height() - page->height()) / 2);
        painter.fillRect(QRect(at + QPoint(6, 6), page->size()), QColor(0, 0, 0, 60));  // its shadow
        painter.drawPixmap(at, page->grab());
        painter.end();
        const QString file = folder + "/main-window-wizard.png";
        if (!desktop.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::printf("%s\n", qPrintable(file));
        page->close();
    });
    main.Action("actTableToCollection")->trigger();
}

}  // namespace

void MainWindowShots(const QString& folder, const test::E2eServers& servers, const std::string& sqlPassword) {
    FillTarget(servers);
    test::IsolatedUserDirs dirs;  // the saved logons go to a private home
    TAppSettings::Load();
    TStilbrook& app = TStilbrook::Instance();
    RegisterWizardPages();
    {
        TMainForm main(app.SourceFactory(), app.TargetFactory());
        main.resize(kShotWidth, kShotHeight);
        TPellucorLogonForm& logon = main.LogonDialog();
        logon.show();
        FillLogon(logon, servers, sqlPassword);
        auto* tabs = logon.findChild<QTabWidget*>(QStringLiteral("pgcDB"));
        tabs->setCurrentIndex(0);
        Save(&logon, folder, "logon-source", false);
        tabs->setCurrentIndex(1);
        Save(&logon, folder, "logon-target", false);
        logon.hide();
        QTimer::singleShot(100, [&logon] { logon.findChild<QPushButton*>(QStringLiteral("btConnect"))->click(); });
        main.Logon();

        TAppSettings::SetShowLaunch(false);  // the start dialog is shot on its own below
        main.show();
        auto* source = main.findChild<QTreeWidget*>(QStringLiteral("tvSource"));
        source->setCurrentItem(Node(source, QStringLiteral("Tables"), QStringLiteral("customers")));
        main.SourceView().ViewDataItem->trigger();
        Save(&main, folder, "main-window");

        main.findChild<QTabWidget*>(QStringLiteral("pgcObjects"))->setCurrentIndex(1);
        auto* target = main.findChild<QTreeWidget*>(QStringLiteral("tvTarget"));
        target->setCurrentItem(Node(target, QStringLiteral("Collections"), QStringLiteral("customers")));
        main.TargetView().ViewItem->trigger();
        Save(&main, folder, "main-window-target");
        QueryWindowShots(folder, main);

        main.findChild<QTabWidget*>(QStringLiteral("pgcObjects"))->setCurrentIndex(0);
        ShootWizardOverMain(folder, main);
        TAppSettings::SetShowLaunch(true);
        ShootModal(folder, "start-dialog", [&main] { main.Dialogs().ShowStartDialog(); });
        ShootModal(folder, "database-information", [&main] { main.Action("actDatabaseInfo")->trigger(); });
        main.Logoff();
    }
    TApp::FreeInstance();
}

}  // namespace stilbrook
