/*
 * Lays out a row of flat tool buttons from a fixed table of names, captions, hints and icons. The
 * constructor makes one action per table entry, puts it behind a button and stores it for Action
 * to look up. Nothing is connected here, so a button does nothing until the owner connects its
 * action.
 */
#include "ui/query/RecordNavigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace stilbrook {

namespace {

struct TButtonLook {
    const char* Name;
    const char* Text;
    const char* Hint;
    QStyle::StandardPixmap Icon;
};

// In the order of TRecordNavigator::TButton.
constexpr std::array<TButtonLook, TRecordNavigator::kButtons> kLooks{{
    {"navFirst", "First", "First record", QStyle::SP_MediaSkipBackward},
    {"navPrior", "Prior", "Prior record", QStyle::SP_MediaSeekBackward},
    {"navNext", "Next", "Next record", QStyle::SP_MediaSeekForward},
    {"navLast", "Last", "Last record", QStyle::SP_MediaSkipForward},
    {"navInsert", "Insert", "Insert record", QStyle::SP_FileDialogNewFolder},
    {"navDelete", "Delete", "Delete record", QStyle::SP_TrashIcon},
    {"navEdit", "Edit", "Edit record", QStyle::SP_FileDialogDetailedView},
    {"navPost", "Post", "Post edit", QStyle::SP_DialogApplyButton},
    {"navCancel", "Cancel", "Cancel edit", QStyle::SP_DialogCancelButton},
    {"navRefresh", "Refresh", "Refresh data", QStyle::SP_BrowserReload},
}};

}  // namespace

TRecordNavigator::TRecordNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navGrid"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // One index serves the table, actions_ and the enum: Insert has the value 4, so it takes
    // kLooks[4] and is found at actions_[4]. Reordering one of them means reordering the others.
    for (std::size_t i = 0; i < kButtons; ++i) {
        const TButtonLook& look = kLooks[i];
        auto* action = new QAction(style()->standardIcon(look.Icon), QString::fromLatin1(look.Text), this);
        action->setObjectName(QString::fromLatin1(look.Name));
        action->setToolTip(QString::fromLatin1(look.Hint));
        auto* button = new QToolButton(this);
        // The button mirrors its action, so enabling or disabling the action is enough.
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        layout->addWidget(button);
        actions_[i] = action;
    }
    layout->addStretch(1);
}

}  // namespace stilbrook
