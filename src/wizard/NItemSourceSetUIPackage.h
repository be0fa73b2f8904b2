#pragma once

#include <memory>
#include <string>

#include "wizard/UIPackage.h"

namespace stilbrook {

/// The source area of a many-item session: the package that chooses the
/// items, made by the session factory for the item type.
class TNItemSourceSetUIPackage : public TPartUIPackage {
public:
    TNItemSourceSetUIPackage(const std::string& itemType, const std::string& setType);
    ~TNItemSourceSetUIPackage() override;

    /// Binds the choice part.
    void Bind(TFormControls& form) override;

    TUIPackage& Choice() const { return *choice_; }
    const std::string& SetType() const { return setType_; }

private:
    std::string setType_;
    std::unique_ptr<TUIPackage> choice_;
};

}  // namespace stilbrook
