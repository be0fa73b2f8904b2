#include "ui/controls/CellTextDelegate.h"

#include "platform/CellText.h"

namespace stilbrook {

void TCellTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A cut text is a few hundred characters (two units each at most, and
    // the size): only texts of that length are looked at.
    constexpr auto kShortest = static_cast<qsizetype>(TCellText::kShownCharacters);
    constexpr auto kLongest = 2 * kShortest + 32;
    const qsizetype length = option->text.size();
    if (length > kShortest && length <= kLongest && TCellText::IsShownCut(option->text.toStdString())) {
        // One line: a wrapped text is elided at the end of its last line.
        option->features &= ~QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideMiddle;
    }
}

}  // namespace stilbrook
