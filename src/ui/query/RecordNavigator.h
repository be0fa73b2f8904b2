#pragma once

#include <QWidget>

#include <array>

class QAction;

namespace stilbrook {

/// The row of buttons above a result grid that moves through its rows and
/// edits them: first, prior, next, last, insert, delete, edit, post,
/// cancel, refresh. The owner connects the buttons' actions.
class TRecordNavigator : public QWidget {
public:
    enum class TButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr std::size_t kButtons = 10;

    explicit TRecordNavigator(QWidget* parent = nullptr);

    QAction* Action(TButton button) const { return actions_[static_cast<std::size_t>(button)]; }

private:
    std::array<QAction*, kButtons> actions_{};
};

}  // namespace stilbrook
