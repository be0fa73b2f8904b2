#pragma once

#include <memory>
#include <string>

#include "wizard/SourceSetController.h"

namespace stilbrook {

/// The source area of a many-item session: the controller that chooses the
/// items (a schema and its tables), on the session's choice options.
class TNItemSourceSetController : public TSourceSetController {
public:
    TNItemSourceSetController(const std::string& itemType, const std::string& setType);
    ~TNItemSourceSetController() override;

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    void ChooseTable(const std::string& table) override;

    TDataConvertController& Choice() const { return *choice_; }

private:
    std::string setType_;
    std::unique_ptr<TDataConvertController> choice_;
};

}  // namespace stilbrook
