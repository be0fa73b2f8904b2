#pragma once

#include <QObject>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

namespace stilbrook {

class TTabRenameDlg;

/// The tab strip over the child windows: one tab per child, both tagged
/// with the same window. A tab's popup menu closes or renames it; closing a
/// child activates the tab before it (the last one when the first was
/// closed), and the strip hides when no child is left.
class TMDIPager : public QObject {
public:
    TMDIPager(QTabBar& tabs, QMdiArea& area, QWidget& owner);
    ~TMDIPager() override;

    /// Shows `child` maximised in a new child window with a tab captioned
    /// `caption`; the pager owns it until it closes.
    void Open(QWidget* child, const QString& caption);
    void ActivatePage(int index);
    int PageCount() const;
    /// The tab's popup menu ("Close", "Rename").
    QMenu& PopupMenu() { return *popup_; }
    /// Renames the current tab and its child through the rename dialog.
    void RenameCurrent();
    void CloseCurrent();
    QString Caption(int index) const;

private:
    QMdiSubWindow* WindowAt(int index) const;
    int IndexOf(const QMdiSubWindow* window) const;
    void TabChanged(int index);
    void WindowActivated(QMdiSubWindow* window);
    void WindowClosed(QMdiSubWindow* window);
    void ShowPopup(const QPoint& at);

    QTabBar& tabs_;
    QMdiArea& area_;
    QWidget& owner_;
    QMenu* popup_ = nullptr;
    TTabRenameDlg* renameDlg_ = nullptr;
};

}  // namespace stilbrook
