/*
 * Keeps track of the child windows opened through one manager and closes them on request, while
 * the shared pager does the showing. The list holds QPointers, which turn null when a window is
 * destroyed elsewhere, so counting and closing skip such entries.
 */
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
    // Drops the entries of windows already gone, so the list doesn't grow with each window opened.
    std::erase_if(children_, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    children_.emplace_back(child);
    pager_.Open(child, caption);
}

bool TMDIFormManager::CloseAll() {
    while (!children_.empty()) {
        QPointer<QWidget> child = children_.back();
        if (!child.isNull()) {
            // The pager puts the child into a frame; closing that frame takes both away, and a
            // refusal comes back as false.
            auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
            const bool closed = frame != nullptr ? frame->close() : child->close();
            if (!closed) return false;
        }
        children_.pop_back();
    }
    return true;
}

}  // namespace stilbrook
