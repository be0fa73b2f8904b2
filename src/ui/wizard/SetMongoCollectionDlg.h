#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TSetMongoCollectionDlg;
}

namespace stilbrook {

/// The target page of a one-collection session: the collection, the load
/// type and the map of source columns to the collection's fields.
class TSetMongoCollectionDlg : public TNextPageDlg {
public:
    TSetMongoCollectionDlg();
    ~TSetMongoCollectionDlg() override;

private:
    std::unique_ptr<Ui::TSetMongoCollectionDlg> ui_;
};

}  // namespace stilbrook
