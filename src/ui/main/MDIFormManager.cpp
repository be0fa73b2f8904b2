#include "ui/main/MDIFormManager.h"

#include <QMdiSubWindow>

#include <algorithm>

#include "ui/main/MDIPager.h"

namespace stilbrook {

void TMDIFormManager::ActivatePage(int index) { pager_.ActivatePage(index); }

int TMDIFormManager::PageCount() const {
    return static_cast<int>(std::count_if(children_.begin(), children_.end(),
                                          [](const QPointer<QWidget>& child) { return !child.isNull(); }));
}

void TMDIFormManager::Open(QWidget* child, const QString& caption) {
    std::erase_if(children_, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    children_.emplace_back(child);
    pager_.Open(child, caption);
}

void TMDIFormManager::CloseAll() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (it->isNull()) continue;
        QWidget* window = (*it)->parentWidget();
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window)) {
            frame->close();
        } else {
            (*it)->close();
        }
    }
    children_.clear();
}

}  // namespace stilbrook
