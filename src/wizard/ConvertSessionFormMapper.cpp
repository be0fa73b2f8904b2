#include "wizard/ConvertSessionFormMapper.h"

#include "wizard/DataConvertController.h"

namespace stilbrook {

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* controller : controllers_) controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* controller : controllers_) controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* controller : controllers_) {
        if (!controller->IsValid()) return false;
    }
    return true;
}

}  // namespace stilbrook
