#pragma once

#include <memory>
#include <string>

#include "wizard/DestSetController.h"

namespace stilbrook {

class TDestController;
class TMongoCollectionsContainController;

/// The destination area of a many-item session: the container controller
/// on the container options, and an unbound destination controller on the
/// current item, whose data View shows.
class TNItemDestSetController : public TDestSetController {
public:
    explicit TNItemDestSetController(const std::string& itemType);
    ~TNItemDestSetController() override;

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    void SourceChanged() override {}
    /// The collection of the item converted last.
    std::string ViewQuery() const override;

private:
    std::unique_ptr<TMongoCollectionsContainController> container_;
    std::unique_ptr<TDestController> current_;
};

}  // namespace stilbrook
