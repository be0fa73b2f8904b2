#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TDestMongoCollectionListDlg;
}

namespace stilbrook {

/// The target page of a tables-to-collections session: the collections of
/// the target database and whether each target is replaced or appended to.
class TDestMongoCollectionListDlg : public TNextPageDlg {
public:
    TDestMongoCollectionListDlg();
    ~TDestMongoCollectionListDlg() override;

private:
    std::unique_ptr<Ui::TDestMongoCollectionListDlg> ui_;
};

}  // namespace stilbrook
