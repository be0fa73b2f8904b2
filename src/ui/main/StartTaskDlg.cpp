/*
 * Offers wizards and saved sessions as links and starts the chosen one after the dialog has
 * closed. A click goes through Choose(), which stores the task in chosen_ and accepts the dialog;
 * exec() then returns to Execute(), which runs it. The recent files of a session link are read
 * when its menu opens, not when the dialog is built.
 */
#include "ui/main/StartTaskDlg.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include "app/AppSettings.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/RecentList.h"
#include "session/TaskSession.h"
#include "ui/main/WizardKinds.h"
#include "ui_StartTaskDlg.h"

namespace stilbrook {

TStartTaskDlg::TStartTaskDlg(TMainForm& main)
    : QDialog(&main), ui_(std::make_unique<Ui::TStartTaskDlg>()), main_(main) {
    ui_->setupUi(this);
    using K = TMainForm::TKind;
    BindWizard(ui_->lnkTableWizard, K::Table);
    BindWizard(ui_->lnkQueryWizard, K::Query);
    BindWizard(ui_->lnkTablesWizard, K::Tables);
    BindWizard(ui_->lnkSimilarWizard, K::SimilarTables);
    BindSession(ui_->lnkTableSession, K::Table);
    BindSession(ui_->lnkQuerySession, K::Query);
    BindSession(ui_->lnkTablesSession, K::Tables);
    BindSession(ui_->lnkSimilarSession, K::SimilarTables);
    ui_->chkNotShowLaunch->setChecked(!TAppSettings::ShowLaunch());
    // Stored at once on the click, however the dialog is closed later. The box says the reverse of
    // the setting, hence the negation here and above.
    connect(ui_->chkNotShowLaunch, &QCheckBox::clicked, this,
            [](bool notShown) { TAppSettings::SetShowLaunch(!notShown); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TStartTaskDlg::~TStartTaskDlg() = default;

void TStartTaskDlg::Execute() {
    exec();
    // chosen_ is empty when the dialog was closed without a choice. The task is moved to a local
    // so that a nested Execute() cannot overwrite it while it runs.
    if (chosen_) {
        auto task = std::move(chosen_);
        task();
    }
}

void TStartTaskDlg::Choose(std::function<void()> task) {
    chosen_ = std::move(task);
    accept();
}

void TStartTaskDlg::BindWizard(QToolButton* link, TMainForm::TKind kind) {
    link->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    connect(link, &QToolButton::clicked, this, [this, kind] { Choose([this, kind] { main_.RunWizard(kind); }); });
}

// The recent menu takes its object name from the link, so lnkTableSession gets
// lnkTableSessionRecent. The link owns the menu as its parent, because setMenu() does not take
// ownership.
void TStartTaskDlg::BindSession(QToolButton* link, TMainForm::TKind kind) {
    link->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    connect(link, &QToolButton::clicked, this, [this, kind] { Choose([this, kind] { main_.ChooseSession(kind); }); });
    auto* recent = new QMenu(link);
    recent->setObjectName(link->objectName() + QStringLiteral("Recent"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent, kind] { FillRecent(*recent, kind); });
    link->setMenu(recent);
}

QString TStartTaskDlg::RecentCaption(const QString& path) {
    // Sessions of one name in different folders must be told apart.
    const QFileInfo file(path);
    QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QString home = QDir::homePath();
    // With the home folder /home/user, /home/user/jobs becomes ~/jobs. The slash in the test keeps
    // /home/user2 from being shortened.
    if (folder == home || folder.startsWith(home + QLatin1Char('/'))) folder = QLatin1Char('~') + folder.mid(home.size());
    return file.fileName() + QStringLiteral("  (") + folder + QLatin1Char(')');
}

// Runs each time the menu is about to show, so the old entries are cleared first. An entry opens
// the stored path it captured, not its shortened caption.
void TStartTaskDlg::FillRecent(QMenu& menu, TMainForm::TKind kind) {
    menu.clear();
    const auto& factory = TConvertGlobalStore::SessionObjectFactory().Get();
    TSessionFileSetting setting = factory.GetFileSetting(TWizardKinds::Of(kind).ConvertType);
    TRecentList recent(std::string(TTaskSession::kSettingsKey) + "\\" + setting.MruSubKey);
    for (const std::string& file : recent.Items()) {
        const QString path = QString::fromStdString(file);
        QAction* item = menu.addAction(RecentCaption(path));
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, kind, file] {
            Choose([this, kind, file] { main_.OpenSession(kind, file); });
        });
    }
    // Disabled, so the placeholder cannot be chosen.
    if (menu.isEmpty()) menu.addAction(QStringLiteral("(no recent sessions)"))->setEnabled(false);
}

}  // namespace stilbrook
