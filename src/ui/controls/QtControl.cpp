#include "ui/controls/QtControl.h"

#include <QMessageBox>

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {

void RunUserAction(QWidget* widget, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        TLog::GetLogger().Error(error.what());
        QMessageBox::critical(widget != nullptr ? widget->window() : nullptr, QStringLiteral("Stilbrook"),
                              QString::fromStdString(error.what()));
    }
}

}  // namespace stilbrook
