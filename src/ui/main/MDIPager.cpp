/*
 * Keeps a tab strip and an MDI area in step. Open creates a window and a tab whose data holds the
 * window's address, and that address is the one link between the two sides. Signals then carry
 * changes both ways: a chosen tab activates its window, an activated window selects its tab, and a
 * destroyed window removes its tab. Each direction first checks whether the other side already
 * agrees, which ends the exchange.
 */
#include "ui/main/MDIPager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>

#include <exception>

#include "ui/main/TabRenameDlg.h"

namespace stilbrook {

namespace {

// Tab data stores the address as an integer. A tab without data yields 0 and so a null pointer,
// which callers have to expect.
QMdiSubWindow* TagOf(const QTabBar& tabs, int index) {
    return reinterpret_cast<QMdiSubWindow*>(tabs.tabData(index).value<quintptr>());
}

}  // namespace

TMDIPager::TMDIPager(QTabBar& tabs, QMdiArea& area, QWidget& owner)
    : QObject(&owner), tabs_(tabs), area_(area), owner_(owner) {
    popup_ = new QMenu(&owner_);
    popup_->setObjectName(QStringLiteral("pmTabs"));
    popup_->addAction(QStringLiteral("Close"), this, [this] { CloseCurrent(); });
    popup_->addAction(QStringLiteral("Rename"), this, [this] { RenameCurrent(); });
    renameDlg_ = new TTabRenameDlg(&owner_);
    tabs_.setContextMenuPolicy(Qt::CustomContextMenu);
    tabs_.setVisible(false);
    connect(&tabs_, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
    connect(&tabs_, &QTabBar::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(at); });
    // Only the window is asked to close; the tab goes when the window is destroyed, so a refused
    // close leaves it in place.
    connect(&tabs_, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (QMdiSubWindow* window = WindowAt(index)) window->close();
    });
    connect(&area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) { WindowActivated(window); });
}

TMDIPager::~TMDIPager() = default;

void TMDIPager::Open(QWidget* child, const QString& caption) {
    try {
        // Child and frame both delete themselves on closing. Without this on the frame, closing
        // would merely hide it and its tab would stay.
        child->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* window = area_.addSubWindow(child);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(caption);
        window->setWindowIcon(child->windowIcon());
        // Tied to the tab strip: when the main window goes, the strip goes
        // before the child windows do, and nothing is left to update.
        connect(window, &QObject::destroyed, &tabs_, [this, window] { WindowClosed(window); });
        int index = tabs_.addTab(child->windowIcon(), caption);
        // Adding the first tab makes it current before this tag is set; TabChanged then finds a
        // null window and does nothing.
        tabs_.setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(window)));
        tabs_.setTabToolTip(index, caption);
        tabs_.setVisible(true);
        window->showMaximized();
        tabs_.setCurrentIndex(index);
        area_.setActiveSubWindow(window);
    } catch (const std::exception& error) {
        QMessageBox::critical(&owner_, QStringLiteral("System Error"),
                              QStringLiteral("The window could not be opened: %1\n\n"
                                             "Please report this to support@stilbrook.example with the "
                                             "file opened by Help > Open Exception File.")
                                  .arg(QString::fromStdString(error.what())));
    }
}

QMdiSubWindow* TMDIPager::WindowAt(int index) const {
    return index >= 0 && index < tabs_.count() ? TagOf(tabs_, index) : nullptr;
}

// Compares addresses without dereferencing them, so it also works for a window that is being
// destroyed.
int TMDIPager::IndexOf(const QMdiSubWindow* window) const {
    for (int i = 0; i < tabs_.count(); ++i) {
        if (TagOf(tabs_, i) == window) return i;
    }
    return -1;
}

void TMDIPager::ActivatePage(int index) {
    if (index >= 0 && index < tabs_.count()) tabs_.setCurrentIndex(index);
}

int TMDIPager::PageCount() const { return tabs_.count(); }

QString TMDIPager::Caption(int index) const { return tabs_.tabText(index); }

void TMDIPager::TabChanged(int index) {
    QMdiSubWindow* window = WindowAt(index);
    if (window != nullptr && area_.activeSubWindow() != window) area_.setActiveSubWindow(window);
}

void TMDIPager::WindowActivated(QMdiSubWindow* window) {
    int index = IndexOf(window);
    // An index of -1 means the activated window has no tab, or that no window is active; the strip
    // is then left alone.
    if (index >= 0 && index != tabs_.currentIndex()) tabs_.setCurrentIndex(index);
}

// Runs on the window's destroyed signal, so the pointer serves as a key only. With four tabs,
// closing index 2 makes 1 the next; closing index 0 gives 4 - 2 = 2, the last of the three left.
// Closing a sole tab gives -1, which is not used because the empty strip returns early.
void TMDIPager::WindowClosed(QMdiSubWindow* window) {
    int index = IndexOf(window);
    if (index < 0) return;
    // Whoever closed, the tab before takes over; after the first, the last.
    int next = index == 0 ? tabs_.count() - 2 : index - 1;
    {
        // Removing a tab makes the strip pick a new current one by itself; with its signals
        // blocked, that choice activates no window.
        QSignalBlocker quiet(&tabs_);
        tabs_.removeTab(index);
    }
    if (tabs_.count() == 0) {
        tabs_.setVisible(false);
        return;
    }
    tabs_.setCurrentIndex(next);
    // Called directly because the removal may already have made this tab current, in which case
    // setCurrentIndex sends no signal.
    TabChanged(next);
}

void TMDIPager::ShowPopup(const QPoint& at) {
    int index = tabs_.tabAt(at);
    if (index < 0) return;
    // The popup items act on the current tab, so the clicked one must become current first.
    tabs_.setCurrentIndex(index);
    popup_->popup(tabs_.mapToGlobal(at));
}

void TMDIPager::CloseCurrent() {
    if (QMdiSubWindow* window = WindowAt(tabs_.currentIndex())) window->close();
}

void TMDIPager::RenameCurrent() {
    int index = tabs_.currentIndex();
    QMdiSubWindow* window = WindowAt(index);
    if (window == nullptr) return;
    QString name = renameDlg_->Ask(tabs_.tabText(index));
    // An empty answer leaves tab and window unchanged.
    if (name.isEmpty()) return;
    tabs_.setTabText(index, name);
    tabs_.setTabToolTip(index, name);
    window->setWindowTitle(name);
}

}  // namespace stilbrook
