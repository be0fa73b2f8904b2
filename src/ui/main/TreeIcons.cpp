/*
 * Paints tree node pictures at run time with QPainter. Each drawing function starts from a
 * transparent canvas and paints back to front, since later shapes cover earlier ones. The
 * constructor stores the results in the order of TKind, which Icon() uses as the index.
 */
#include "ui/main/TreeIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>


namespace stilbrook {

namespace {

// The drawing functions use fixed coordinates for this size, so a change here needs new
// coordinates there.
constexpr int kSize = 32;  // drawn large, scaled down crisply

QPixmap Canvas() {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap DrawDatabase(const QColor& colour) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(150), 2));
    painter.setBrush(colour);
    QPainterPath body;
    // The body ends at y = 25 (7 + 18), the middle of the lower ellipse (21 to 29). The lid is
    // centred on the top edge at y = 7 in the same way and is drawn last to hide that edge.
    body.addRect(5, 7, 22, 18);
    painter.drawPath(body);
    painter.drawEllipse(QRectF(5, 21, 22, 8));
    painter.setBrush(colour.lighter(130));
    painter.drawEllipse(QRectF(5, 3, 22, 8));
    return pixmap;
}

QPixmap DrawGrid(const QColor& header, bool view) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF frame(3, 5, 26, 22);
    painter.setPen(QPen(header.darker(160), 2));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    painter.fillRect(QRectF(4, 6, 24, 6), header);
    painter.setPen(QPen(header.darker(160), 1.5));
    // The header ends at y = 12 and the frame at 27, so lines at 17 and 22 give three rows of 5.
    for (double y : {17.0, 22.0}) painter.drawLine(QPointF(4, y), QPointF(28, y));
    painter.drawLine(QPointF(14, 12), QPointF(14, 27));
    if (view) {  // glasses over the grid: a stored query, not a table
        painter.setPen(QPen(QColor(40, 40, 40), 2));
        painter.setBrush(QColor(255, 255, 255, 220));
        painter.drawEllipse(QRectF(8, 16, 8, 8));
        painter.drawEllipse(QRectF(18, 16, 8, 8));
        painter.drawLine(QPointF(16, 20), QPointF(18, 20));
    }
    return pixmap;
}

QPixmap DrawCollection(const QColor& colour) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Counts down so that the front page is painted last: the pages start at (14, 11), (10, 7) and
    // (6, 3).
    for (int i = 2; i >= 0; --i) {  // a stack of documents
        QRectF page(6 + 4 * i, 3 + 4 * i, 16, 20);
        painter.setPen(QPen(colour.darker(170), 1.5));
        painter.setBrush(i == 0 ? colour.lighter(160) : colour);
        painter.drawRoundedRect(page, 2, 2);
    }
    painter.setPen(QPen(colour.darker(200), 1.5));
    painter.drawText(QRectF(14, 13, 12, 12), Qt::AlignCenter, QStringLiteral("{}"));
    return pixmap;
}

}  // namespace

// Needs a running QApplication for its style. Both folder kinds share one picture.
TTreeIcons::TTreeIcons() {
    QIcon folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    icons_ = {QIcon(DrawDatabase(QColor(79, 129, 189))),
            folder,
            folder,
            QIcon(DrawGrid(QColor(79, 129, 189), false)),
            QIcon(DrawGrid(QColor(155, 187, 89), true)),
              QIcon(DrawCollection(QColor(112, 173, 71)))};
}

}  // namespace stilbrook
