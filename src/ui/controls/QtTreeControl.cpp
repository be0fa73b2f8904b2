#include "ui/controls/QtTreeControl.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace stilbrook {
namespace {

/// A node's picture: its kind's sign ("[ ]", "{ }") on a tinted tile, drawn
/// large and scaled down so it stays crisp at any scaling.
QIcon DrawSign(const QString& sign, const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(160), 2));
    painter.setBrush(colour.lighter(170));
    painter.drawRoundedRect(QRectF(2, 4, 28, 24), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour.darker(200));
    painter.drawText(QRectF(2, 4, 28, 24), Qt::AlignCenter, sign);
    return QIcon(pixmap);
}

}  // namespace

TQtTreeControl::TQtTreeControl(QTreeWidget* tree) : TQtControlOf(tree) {
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        if (!filling_) FireUserChange();
    });
}

void TQtTreeControl::SetColumns(const std::vector<std::string>& headers) {
    QStringList labels;
    for (const auto& header : headers) labels << ToQString(header);
    Widget()->setColumnCount(static_cast<int>(headers.size()));
    Widget()->setHeaderLabels(labels);
}

void TQtTreeControl::SetRows(const std::vector<TRow>& rows) {
    filling_ = true;
    QSignalBlocker block(Widget());
    Widget()->clear();
    std::map<std::string, QTreeWidgetItem*> items;
    for (const TRow& row : rows) {
        auto parent = items.find(row.Parent);
        auto* item = parent == items.end() || row.Parent.empty() ? new QTreeWidgetItem(Widget())
                                                                 : new QTreeWidgetItem(parent->second);
        for (std::size_t i = 0; i < row.Texts.size(); ++i) {
            item->setText(static_cast<int>(i), ToQString(row.Texts[i]));
            item->setToolTip(static_cast<int>(i), ToQString(row.Texts[i]));
        }
        item->setData(0, kKeyRole, ToQString(row.Key));
        if (row.Icon != TIcon::None) item->setIcon(0, IconOf(row.Icon));
        items[row.Key] = item;
    }
    Widget()->expandAll();
    Widget()->setCurrentItem(nullptr);
    filling_ = false;
}

std::vector<TTreeControl::TRow> TQtTreeControl::Rows() const {
    std::vector<TRow> rows;
    std::vector<QTreeWidgetItem*> pending;
    for (int i = Widget()->topLevelItemCount() - 1; i >= 0; --i) pending.push_back(Widget()->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        TRow row;
        row.Key = ToStdString(item->data(0, kKeyRole).toString());
        if (item->parent() != nullptr) row.Parent = ToStdString(item->parent()->data(0, kKeyRole).toString());
        for (int c = 0; c < Widget()->columnCount(); ++c) row.Texts.push_back(ToStdString(item->text(c)));
        rows.push_back(row);
        for (int i = item->childCount() - 1; i >= 0; --i) pending.push_back(item->child(i));
    }
    return rows;
}

std::string TQtTreeControl::CurrentKey() const {
    QTreeWidgetItem* item = Widget()->currentItem();
    return item == nullptr ? std::string() : ToStdString(item->data(0, kKeyRole).toString());
}

void TQtTreeControl::SelectKey(const std::string& key) {
    QTreeWidgetItem* item = Find(key);
    if (item == nullptr) return;
    filling_ = true;
    Widget()->setCurrentItem(item);
    Widget()->scrollToItem(item);
    filling_ = false;
}

QTreeWidgetItem* TQtTreeControl::Find(const std::string& key) const {
    for (QTreeWidgetItemIterator it(Widget()); *it != nullptr; ++it) {
        if ((*it)->data(0, kKeyRole).toString() == ToQString(key)) return *it;
    }
    return nullptr;
}

const QIcon& TQtTreeControl::IconOf(TIcon icon) {
    auto found = icons_.find(icon);
    if (found != icons_.end()) return found->second;
    QIcon drawn;
    switch (icon) {
        case TIcon::Table: drawn = DrawSign(QStringLiteral("T"), QColor(79, 129, 189)); break;
        case TIcon::Column: drawn = DrawSign(QStringLiteral("—"), QColor(150, 150, 150)); break;
        case TIcon::Array: drawn = DrawSign(QStringLiteral("[ ]"), QColor(80, 160, 90)); break;
        case TIcon::Document: drawn = DrawSign(QStringLiteral("{ }"), QColor(200, 140, 50)); break;
        case TIcon::Merged: drawn = DrawSign(QStringLiteral("+"), QColor(200, 140, 50)); break;
        case TIcon::Link: drawn = DrawSign(QStringLiteral("[ ]"), QColor(150, 90, 170)); break;
        case TIcon::None: break;
    }
    return icons_.emplace(icon, drawn).first->second;
}

}  // namespace stilbrook
