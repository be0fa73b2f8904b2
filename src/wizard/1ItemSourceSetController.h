#pragma once

#include <memory>
#include <string>

#include "wizard/SourceSetController.h"

namespace stilbrook {

class TSourceController;

/// The source area of a one-source session: the source controller of the
/// source type on the session's single source options.
class T1ItemSourceSetController : public TSourceSetController {
public:
    explicit T1ItemSourceSetController(const std::string& sourceType);
    ~T1ItemSourceSetController() override;

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;

    void ChooseTable(const std::string& table) override;

    TSourceController& Source() const { return *source_; }

private:
    std::unique_ptr<TSourceController> source_;
};

}  // namespace stilbrook
