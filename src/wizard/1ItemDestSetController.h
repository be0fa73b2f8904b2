#pragma once

#include <memory>
#include <string>

#include "wizard/DestSetController.h"

namespace stilbrook {

class TDestController;

/// The destination area of a one-destination session: the destination
/// controller of the type on the session's single destination options.
class T1ItemDestSetController : public TDestSetController {
public:
    explicit T1ItemDestSetController(const std::string& destType);
    ~T1ItemDestSetController() override;

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    /// Also hands the session's single source to the destination controller.
    void SetSourceOptions(TSourceSetOptions* sourceSet) override;
    void SourceChanged() override;
    std::string ViewQuery() const override;

    TDestController& Dest() const { return *dest_; }

private:
    std::unique_ptr<TDestController> dest_;
};

}  // namespace stilbrook
