#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "ui/controls/WaitCursor.h"
#include "ui/main/TreeIcons.h"

class QAction;
class QMenu;
class QTreeWidget;
class QWidget;

namespace stilbrook {

/// What both database trees share: the tree with its node pictures, the
/// popup menu on the node under the cursor (F5 refreshes), the double-click
/// and the messages shown over the main window.
class TObjectView : public QObject {
public:
    QMenu& PopupMenu() { return *popup_; }

protected:
    /// `popupName` names the popup menu for tests and style sheets.
    TObjectView(QTreeWidget& tree, QWidget& owner, const QString& popupName);

    /// A popup item, disabled until the tree is filled; its handler's errors
    /// reach the user.
    QAction* AddItem(const char* name, const QString& caption, const QString& hint,
                     const std::function<void()>& handler);
    /// The refresh item: also F5 while the tree has the focus.
    QAction* AddRefreshItem(const char* name, const std::function<void()>& handler);
    /// After the items: what runs on a double-click and on a new selection.
    void HookTree(const std::function<void()>& doubleClick, const std::function<void()>& selectionChanged);
    void Show(const QString& message);
    /// Asks OK/Cancel; true for OK.
    bool Confirm(const QString& question);

    QTreeWidget& Tree() { return tree_; }
    const QTreeWidget& Tree() const { return tree_; }
    QWidget& Owner() { return owner_; }
    const TTreeIcons& Icons() const { return icons_; }

private:
    QTreeWidget& tree_;
    QWidget& owner_;
    QMenu* popup_ = nullptr;
    TTreeIcons icons_;
};

}  // namespace stilbrook
