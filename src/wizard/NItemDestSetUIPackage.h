#pragma once

#include <memory>
#include <string>

#include "wizard/UIPackage.h"

namespace stilbrook {

/// The destination area of a many-item session: the container package of
/// the destination type, made by the session factory.
class TNItemDestSetUIPackage : public TPartUIPackage {
public:
    explicit TNItemDestSetUIPackage(const std::string& itemType);
    ~TNItemDestSetUIPackage() override;

    void Bind(TFormControls& form) override;

    TUIPackage& Container() const { return *container_; }

private:
    std::unique_ptr<TUIPackage> container_;
};

}  // namespace stilbrook
