#pragma once

#include <vector>

namespace stilbrook {

class TDataConvertController;

/// The wizard's page controllers, in the view configuration's fixed order,
/// for the operations that concern every page at once.
class TConvertSessionFormMapper {
public:
    /// Not owned.
    void AddController(TDataConvertController* controller) { controllers_.push_back(controller); }
    /// Session → pages, in order.
    void LoadAll();
    /// Pages → session, in order.
    void SaveAll();
    /// Each page's checks in order, up to the first that fails.
    bool ValidateAll();

private:
    std::vector<TDataConvertController*> controllers_;
};

}  // namespace stilbrook
