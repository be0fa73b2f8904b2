#pragma once

#include <QIcon>
#include <QTreeWidget>

#include <map>

#include "ui/controls/QtControl.h"
#include "controls/TreeControl.h"

namespace stilbrook {

/// A QTreeWidget; each item holds its row's key. Only the user's choice of
/// another current item raises the change, never rows set from code.
class TQtTreeControl : public TQtControlOf<TTreeControl, QTreeWidget> {
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;

    explicit TQtTreeControl(QTreeWidget* tree);

    void SetColumns(const std::vector<std::string>& headers) override;
    void SetRows(const std::vector<TRow>& rows) override;
    std::vector<TRow> Rows() const override;
    std::string CurrentKey() const override;
    void SelectKey(const std::string& key) override;

private:
    QTreeWidgetItem* Find(const std::string& key) const;
    const QIcon& IconOf(TIcon icon);

    std::map<TIcon, QIcon> icons_;
    bool filling_ = false;
};

}  // namespace stilbrook
