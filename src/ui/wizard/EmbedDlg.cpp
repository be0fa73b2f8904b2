#include "ui/wizard/EmbedDlg.h"

#include <QFontDatabase>
#include <QHeaderView>

#include "ui_EmbedDlg.h"

namespace stilbrook {

TEmbedDlg::TEmbedDlg() : TNextPageDlg(QStringLiteral("TEmbedDlg")), ui_(std::make_unique<Ui::TEmbedDlg>()) {
    ui_->setupUi(WorkArea());
    ui_->trvDocument->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui_->trvDocument->header()->setStretchLastSection(true);
    QHeaderView* columns = ui_->grdEmbedColumns->horizontalHeader();
    columns->setStretchLastSection(true);
    columns->setDefaultSectionSize(150);
    ui_->grdEmbedColumns->verticalHeader()->setVisible(false);
    // The document reads as code does: its nesting lines up.
    ui_->memPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->splEmbed->setStretchFactor(0, 1);
    ui_->splEmbed->setStretchFactor(1, 1);
    ui_->splEmbed->setSizes({560, 440});
    ui_->splDocument->setStretchFactor(0, 3);
    ui_->splDocument->setStretchFactor(1, 2);
}

TEmbedDlg::~TEmbedDlg() = default;

}  // namespace stilbrook
