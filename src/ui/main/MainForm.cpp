#include "ui/main/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>

#include <exception>
#include <filesystem>

#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/MongoObjectFactory.h"
#include "platform/Exceptions.h"
#include "platform/SettingsStore.h"
#include "session/SessionManager.h"
#include "sqlserver/DBFacade.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/DBLogonOption.h"
#include "sqlserver/TableCreator.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "ui/main/DialogSessionPrompts.h"
#include "ui/controls/QtControl.h"
#include "ui/controls/WaitCursor.h"
#include "ui/logon/PellucorLogonForm.h"
#include "ui/main/DBConvertFormManager.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/DialogFactory.h"
#include "ui/main/MDIPager.h"
#include "ui/main/MongoConvertFormManager.h"
#include "ui/main/MongoObjectView.h"
#include "ui/main/TreeIcons.h"
#include "ui/main/WizardKinds.h"
#include "ui/tools/CreateTableDlg.h"
#include "ui/tools/NewTableCreator.h"
#include "ui_MainForm.h"
#include "wizard/ConvertWizard.h"
#include "ui/wizard/ConvertDlg.h"

namespace stilbrook {

TMainForm::TMainForm(TUniDBObjectFactory& source, TMongoObjectFactory& target, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainForm>()), source_(source), target_(target) {
    ui_->setupUi(this);
    logonForm_ = new TPellucorLogonForm(source_, target_, this);
    dialogs_ = std::make_unique<TDialogFactory>(*this);
    facade_ = std::make_unique<TDBFacade>(source_);
    pager_ = new TMDIPager(*ui_->tabChildren, *ui_->mdiClient, *this);
    sqlWindows_ = std::make_unique<TDBConvertFormManager>(*pager_, source_);
    sourceView_ = new TDBObjectView(*ui_->tvSource, *ui_->lblSchema, *ui_->cbbSchema, *this);
    mongoWindows_ = std::make_unique<TMongoConvertFormManager>(*pager_, target_.Connection());
    targetView_ = new TMongoObjectView(*ui_->tvTarget, *this);
    prompts_ = std::make_unique<TDialogSessionPrompts>(&source_.Logon().Options(), &target_.Logon().Options());
    sessionManager_ = std::make_unique<TSessionManager>(*prompts_);

    SetUpLayout();
    ChooseFile = [this](const QString& caption, const QString& filter, const QString& suffix) {
        return ChooseFileInDialog(caption, filter, suffix);
    };
    CreateToolBar();
    ConnectActions();
    ConnectWindowMenu();
    ConnectHelpMenu();
    for (QMenu* popup : {&sourceView_->PopupMenu(), &targetView_->PopupMenu()}) {
        for (const char* name : {"actTableToCollection", "actQueryToCollection", "actTablesToCollections",
                                 "actTablesToCollection"}) {
            popup->addAction(Action(name));
        }
    }
    sourceView_->OnViewData = [this](const std::string& statement) {
        sqlWindows_->ShowSqlData(statement, "Source " + SourceTypeName() + ":");
    };
    // The tree refills itself after a create, whether or not one happened.
    sourceView_->OnCreateTable = [this] { TNewTableCreator(source_, this).Execute(); };
    sourceView_->OnNotice = [this](const std::string& notice) { statusBar()->showMessage(QString::fromStdString(notice)); };
    targetView_->OnNotice = sourceView_->OnNotice;
    sourceView_->OnViewTableStruct = [this](const std::string& table) { ViewTableStruct(table); };
    targetView_->OnViewCollection = [this](const std::string& query) { mongoWindows_->ShowMongoQuery(query, ""); };
    setWindowTitle(QStringLiteral("Stilbrook"));
    setWindowIcon(TTreeIcons().Icon(TTreeIcons::Database));
    auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(nextTab, &QShortcut::activated, this, [this] {
        if (pager_->PageCount() > 0) pager_->ActivatePage((ChildTabs().currentIndex() + 1) % pager_->PageCount());
    });
    SetLoggedOnActions(false);
    RestoreLayout();
}

namespace {

const char* const kLayoutKey = "Software\\Veltrane\\Stilbrook\\MainForm";

}  // namespace

void TMainForm::RestoreLayout() {
    TSettingsStore store;
    if (auto geometry = store.ReadString(kLayoutKey, "Geometry")) {
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*geometry)));
    }
    if (auto splitter = store.ReadString(kLayoutKey, "Splitter")) {
        ui_->splMain->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*splitter)));
    }
}

void TMainForm::SaveLayout() {
    TSettingsStore store;
    store.WriteString(kLayoutKey, "Geometry", saveGeometry().toBase64().toStdString());
    store.WriteString(kLayoutKey, "Splitter", ui_->splMain->saveState().toBase64().toStdString());
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A conversion runs inside its wizard's event loop: it stops first, and
    // this window closes after the wizard has.
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* run = dynamic_cast<TConvertDlg*>(modal); run != nullptr && run->IsRunning()) {
        closeAfterWizard_ = run->AskToStop();
        event->ignore();
        return;
    }
    // Any other window the user must answer first keeps this one open.
    if (modal != nullptr && modal != this) {
        event->ignore();
        return;
    }
    // Each query window with changed text asks first; Cancel keeps them all.
    if (!CloseQueryWindows()) {
        event->ignore();
        return;
    }
    RunUserAction(this, [this] { SaveLayout(); });
    QMainWindow::closeEvent(event);
}

bool TMainForm::CloseQueryWindows() { return mongoWindows_->CloseAll() && sqlWindows_->CloseAll(); }

TMainForm::~TMainForm() = default;

void TMainForm::SetUpLayout() {
    ui_->splMain->setStretchFactor(0, 0);
    ui_->splMain->setStretchFactor(1, 1);
    ui_->splMain->setSizes({300, 900});
    ui_->tabChildren->setDocumentMode(true);
    ui_->tabChildren->setExpanding(false);
    ui_->tabChildren->setElideMode(Qt::ElideMiddle);
    ui_->tabChildren->setTabsClosable(true);
    ui_->mdiClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui_->mdiClient->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

std::string TMainForm::ChooseFileInDialog(const QString& caption, const QString& filter, const QString& suffix) {
    QFileDialog dialog(this, caption, QString(), filter);
    dialog.setDefaultSuffix(suffix);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

void TMainForm::ViewTableStruct(const std::string& table) {
    auto& dictionary = dynamic_cast<TUniDBDictionary&>(source_.Dictionary());
    std::unique_ptr<TTableCreator> creator = source_.NewTableCreator();
    TCreateTableDlg dialog(this);
    dialog.UseCreator(*creator);
    dialog.SetViewOnly(true);
    dialog.ShowSchemas(dictionary);
    std::unique_ptr<TTableInfo> info;
    {
        TWaitCursor wait;
        info = dictionary.GetTableInfo(dictionary.CurrentSchema(), table);
    }
    dialog.ShowTable(*info);
    dialog.exec();
}

QAction* TMainForm::Action(const char* name) const {
    auto* action = findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) throw EStilbrook(std::string("Can not find '") + name + "' in 'TMainForm'");
    return action;
}

QTabBar& TMainForm::ChildTabs() { return *ui_->tabChildren; }

std::string TMainForm::SourceTypeName() const { return source_.Logon().Options().GetProviderName(); }

void TMainForm::CreateToolBar() {
    QToolBar* bar = ui_->tbMain;
    Action("actLogon")->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    Action("actLogoff")->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    bar->addAction(Action("actLogon"));
    bar->addAction(Action("actLogoff"));
    bar->addSeparator();
    auto dropDown = [this, bar](const char* name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon,
                                std::initializer_list<const char*> items) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (const char* item : items) menu->addAction(Action(item));
        button->setMenu(menu);
        bar->addWidget(button);
        return button;
    };
    dropDown("tbImport", QStringLiteral("Import"), QStringLiteral("Import"), QStyle::SP_ArrowForward,
             {"actTableToCollection", "actQueryToCollection", "actTablesToCollections", "actTablesToCollection"});
    dropDown("tbSqlQuery", QStringLiteral("Sql Query"), QStringLiteral("Sql Query"), QStyle::SP_FileDialogContentsView,
             {"actQuerySource", "actQueryTarget"});
    dropDown("tbOpenSession", QStringLiteral("Open Session"), QStringLiteral("Open Session File"),
             QStyle::SP_DialogOpenButton,
             {"actTableToCollectionSession", "actQueryToCollectionSession", "actTablesToCollectionsSession",
              "actTablesToCollectionSession"});
    auto* task = new QToolButton(bar);
    task->setObjectName(QStringLiteral("tbSelectTask"));
    task->setText(QStringLiteral("Select Task"));
    task->setToolTip(QStringLiteral("Select Task"));
    task->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    task->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(task, &QToolButton::clicked, this, [this] { Run([this] { dialogs_->ShowStartDialog(); }); });
    bar->addWidget(task);
}

void TMainForm::Run(const std::function<void()>& handler) { RunUserAction(this, handler); }

void TMainForm::RunAction(QAction* action, const std::function<void()>& handler) {
    connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
}

void TMainForm::ConnectActions() {
    RunAction(Action("actLogon"), [this] { Logon(); });
    RunAction(Action("actLogoff"), [this] { Logoff(); });
    for (const TWizardKind& kind : TWizardKinds::All()) {
        TKind which = kind.Kind;
        RunAction(Action(kind.WizardAction), [this, which] { RunWizard(which); });
        RunAction(Action(kind.SessionAction), [this, which] { ChooseSession(which); });
    }
    RunAction(Action("actQuerySource"), [this] { NewSqlWindow(); });
    addAction(Action("actQuerySource"));  // on no menu, but its key works
    RunAction(Action("actQueryTarget"), [this] { NewMongoQueryWindow(); });
    RunAction(Action("actOpenSql"), [this] {
        std::string file = ChooseFile(QStringLiteral("Open Sql File"), QStringLiteral("Sql File (*.sql)"),
                                      QStringLiteral("sql"));
        if (!file.empty()) OpenSqlFile(file);
    });
    RunAction(Action("actCreateBatchFile"), [this] { CreateBatchFile(); });
    RunAction(Action("actScheduledTasks"), [this] { dialogs_->ShowScheduledTasks(); });
    RunAction(Action("actDatabaseInfo"), [this] { dialogs_->ShowDatabaseInformation(); });
    RunAction(Action("actExit"), [this] { close(); });
}

void TMainForm::ConnectWindowMenu() {
    QMdiArea* area = ui_->mdiClient;
    RunAction(Action("actWindowArrange"), [area] {
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (window->isMinimized()) window->showMinimized();  // lays the icons out again
        }
    });
    RunAction(Action("actWindowCascade"), [area] { area->cascadeSubWindows(); });
    RunAction(Action("actWindowClose"), [area] { area->closeActiveSubWindow(); });
    RunAction(Action("actWindowMinimizeAll"), [area] {
        for (QMdiSubWindow* window : area->subWindowList()) window->showMinimized();
    });
    RunAction(Action("actWindowTileHorizontal"), [this] { TileWindows(Qt::Vertical); });
    RunAction(Action("actWindowTileVertical"), [this] { TileWindows(Qt::Horizontal); });
}

void TMainForm::TileWindows(Qt::Orientation orientation) {
    QMdiArea* area = ui_->mdiClient;
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    if (windows.isEmpty()) return;
    const QRect space = area->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        window->showNormal();
        if (orientation == Qt::Vertical) {  // one above the other
            int height = space.height() / count;
            window->setGeometry(0, i * height, space.width(), height);
        } else {
            int width = space.width() / count;
            window->setGeometry(i * width, 0, width, space.height());
        }
    }
}

void TMainForm::ConnectHelpMenu() {
    RunAction(Action("actHelpContent"), [this] { dialogs_->OpenHelp(); });
    RunAction(Action("actShowLog"), [this] { dialogs_->ShowLog(); });
    RunAction(Action("actOpenExceptionFile"), [this] { dialogs_->OpenExceptionFile(); });
    RunAction(Action("actHomepage"), [this] { dialogs_->OpenHomepage(); });
    RunAction(Action("actSupportEmail"), [this] { dialogs_->WriteSupportEmail(); });
    RunAction(Action("actCheckUpdate"), [this] { dialogs_->CheckUpdate(); });
    RunAction(Action("actAbout"), [this] { dialogs_->ShowAbout(); });
}

void TMainForm::SetLoggedOnActions(bool loggedOn) {
    std::vector<const char*> names = {"actLogoff", "actQuerySource", "actQueryTarget", "actOpenSql",
                                      "actCreateBatchFile"};
    for (const TWizardKind& kind : TWizardKinds::All()) {
        names.push_back(kind.WizardAction);
        names.push_back(kind.SessionAction);
    }
    for (const char* name : names) Action(name)->setEnabled(loggedOn);
    Action("actLogon")->setEnabled(!loggedOn);
    for (const char* name : {"tbImport", "tbSqlQuery", "tbOpenSession", "tbSelectTask"}) {
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name))) button->setEnabled(loggedOn);
    }
    ui_->mnuOpenSession->setEnabled(loggedOn);
}

bool TMainForm::LoggedOn() const { return !Action("actLogon")->isEnabled(); }

void TMainForm::Logon() {
    if (!logonForm_->Execute()) return;
    SetLoggedOnActions(true);
    sourceView_->Bind(source_);
    ui_->pgcObjects->setTabText(0, QString::fromStdString(SourceTypeName() + " (Source)"));
    targetView_->Bind(target_);
    ui_->pgcObjects->setTabText(1, QStringLiteral("Mongo (Target)"));
    setWindowTitle(QString::fromStdString("Stilbrook -- Source " + SourceTypeName() + ": " +
                                          facade_->GetConnectionName() + "  Target Mongo" + ": " +
                                          target_.Logon().GetDisplayName()));
}

void TMainForm::Logoff() {
    // The windows run on the connections: they close first, or nothing does.
    if (!CloseQueryWindows()) return;
    target_.Logon().Logoff();
    facade_->Logoff();
    if (target_.Connection().IsConnected() || facade_->IsConnected()) return;
    SetLoggedOnActions(false);
    targetView_->Clear();
    sourceView_->Clear();
    setWindowTitle(QStringLiteral("Stilbrook -- Not Logged On"));
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // After the window is on screen, so the logon dialog sits over it.
    QMetaObject::invokeMethod(this, [this] { Run([this] { FormShow(); }); }, Qt::QueuedConnection);
}

void TMainForm::FormShow() {
    if (!facade_->IsConnected() || !target_.Connection().IsConnected()) Logon();
    if (LoggedOn()) dialogs_->ShowStartDialogOnce();
}

void TMainForm::RunWizard(TKind kind) { OpenSession(kind, std::string()); }

void TMainForm::OpenSession(TKind kind, const std::string& fileName) {
    std::unique_ptr<TConvertWizard> wizard = TWizardKinds::Of(kind).NewWizard(*sessionManager_);
    if (fileName.empty()) {
        // Started on a table of the source tree (its popup, or the menu
        // while it is selected): the wizard starts from that table.
        wizard->ChooseSourceTable(sourceView_->SelectedTable());
        wizard->Execute();
    } else {
        wizard->ExecuteLoaded(fileName);
    }
    wizard.reset();
    if (closeAfterWizard_) {
        closeAfterWizard_ = false;
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    raise();
    activateWindow();
}

void TMainForm::ChooseSession(TKind kind) {
    const TWizardKind& which = TWizardKinds::Of(kind);
    std::string file = ChooseFile(QString::fromLatin1(which.Caption), QString::fromLatin1(which.Filter),
                                  QString::fromLatin1(which.Extension));
    if (!file.empty()) OpenSession(kind, file);
}

void TMainForm::CreateBatchFile() { prompts_->OpenBatchFileDialog({}); }

void TMainForm::NewSqlWindow() { sqlWindows_->NewSqlWindow("Source " + SourceTypeName() + ":"); }

void TMainForm::NewMongoQueryWindow() { mongoWindows_->NewMongoQueryWindow("MongoDB: "); }

void TMainForm::OpenSqlFile(const std::string& fileName) {
    sqlWindows_->OpenSqlFile(fileName, "Source " + SourceTypeName() + ":");
}

}  // namespace stilbrook
