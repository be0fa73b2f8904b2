#include "ui/controls/QtControl.h"

#include <QMessageBox>

#include "base/ExceptionStat.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"

namespace stilbrook {

void RunUserAction(QWidget* widget, const std::function<void()>& action) {
    const std::uint64_t mark = TExceptionStat::Mark();
    try {
        action();
    } catch (const EStilbrook& error) {
        // What the user can act on: the server's message, a file, a rule.
        TLog::GetLogger().Error(error.what());
        QMessageBox::critical(widget != nullptr ? widget->window() : nullptr, QStringLiteral("Stilbrook"),
                              QString::fromStdString(error.what()));
    } catch (const std::exception& error) {
        // Nothing the user could have done about: the report to send.
        TLog::GetLogger().Error(error.what());
        TExceptionStat::ReportFault(error.what(), mark);
    }
}

}  // namespace stilbrook
