/*
 * Checks that a dialog's size and column widths survive closing and reopening, and that missing or
 * damaged stored values leave its defaults intact. Each test builds the dialog twice under one
 * temporary user directory, so the settings store is the only link between the two.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "platform/SettingsStore.h"
#include "support/IsolatedUserDirs.h"
#include "ui/controls/DialogLayout.h"

namespace stilbrook {
namespace {

constexpr const char* kKey = "Software\\Veltrane\\Stilbrook\\LayoutTest";

/// A dialog with a list whose columns the layout keeps.
struct TListDialog {
    TListDialog() {
        list = new QTreeWidget(&dialog);
        list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Schedule"), QStringLiteral("Script")});
        (new QVBoxLayout(&dialog))->addWidget(list);
        // Comes before the layout is made, whose constructor already applies the stored size; a
        // later resize would overwrite it.
        dialog.resize(400, 300);
        layout = std::make_unique<TDialogLayout>(
            dialog, kKey, std::vector<std::pair<const char*, QHeaderView*>>{{"List", list->header()}});
    }

    QDialog dialog;
    QTreeWidget* list = nullptr;
    // Declared last so that it is destroyed first, while the dialog and header it was given still
    // exist.
    std::unique_ptr<TDialogLayout> layout;
};

TEST(DialogLayoutGuiTest, ADialogOpensAgainWithTheSizeAndColumnsItWasClosedWith) {
    test::IsolatedUserDirs dirs;
    {
        TListDialog first;
        first.dialog.resize(710, 333);
        first.list->header()->resizeSection(1, 123);
        first.dialog.reject();
    }
    TListDialog again;
    EXPECT_EQ(again.dialog.size(), QSize(710, 333));
    EXPECT_EQ(again.list->header()->sectionSize(1), 123);
}

TEST(DialogLayoutGuiTest, NothingStoredOrADamagedValueKeepsTheDialogsOwnLayout) {
    test::IsolatedUserDirs dirs;
    {
        TListDialog fresh;
        EXPECT_EQ(fresh.dialog.size(), QSize(400, 300));
    }
    // Valid base64, but the decoded text gives zero width and negative height; the list's value is
    // plain text.
    TSettingsStore().WriteString(kKey, "Size", QByteArray("0x-5").toBase64().toStdString());
    TSettingsStore().WriteString(kKey, "List", "not base64 state");
    TListDialog damaged;
    EXPECT_EQ(damaged.dialog.size(), QSize(400, 300));
    EXPECT_EQ(damaged.list->header()->count(), 3);
}

}  // namespace
}  // namespace stilbrook
