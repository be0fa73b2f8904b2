#pragma once

#include <functional>

#include "ui/controls/CellTextDelegate.h"

namespace stilbrook {

/// Paints the cells of the columns a grid marks as picked in blue, so a
/// picked column stands out as a whole rather than as a selection; a cut
/// long value keeps its size in sight (see TCellTextDelegate).
class TBlueColumnDelegate : public TCellTextDelegate {
public:
    TBlueColumnDelegate(std::function<bool(int column)> isBlue, QObject* parent);

    static QColor Blue();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::function<bool(int column)> isBlue_;
};

}  // namespace stilbrook
