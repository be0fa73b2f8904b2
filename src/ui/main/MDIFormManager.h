#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "ui/main/FormManager.h"

namespace stilbrook {

class TMDIPager;

/// Child windows shown through the main window's tab strip. Each manager
/// knows its own windows, so closing one kind leaves the others open.
class TMDIFormManager : public TFormManager {
public:
    explicit TMDIFormManager(TMDIPager& pager) : pager_(pager) {}

    void ActivatePage(int index) override;
    int PageCount() const override;
    /// Closes this manager's windows, last first, until one refuses.
    bool CloseAll() override;

protected:
    /// Shows `child` in a new tab and keeps track of it.
    void Open(QWidget* child, const QString& caption);

private:
    TMDIPager& pager_;
    std::vector<QPointer<QWidget>> children_;
};

}  // namespace stilbrook
