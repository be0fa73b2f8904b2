#include "wizard/DataConvertController.h"

#include "base/RttiUtil.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "session/DataConvertModel.h"

namespace stilbrook {

void TDataConvertController::InitUIForSubControllers() {
    if (!subControllers_.empty()) {
        throw EStilbrook("Should inherited InitUIForSubControllers for " +
                         TRttiUtil::QualifiedNameOfClass(ClassName()));
    }
}

void TDataConvertController::Init(TUIPackage* package) {
    package_ = package;
    CreateView();
    if (view_) view_->OnChange = [this](const void* sender) { ViewChanged(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged(const void* sender) {
    SaveOptions();
    NotifyChange(sender);
}

void TDataConvertController::NotifyChange(const void* sender) {
    if (!OnChange) return;
    if (options_ != nullptr) options_->Refresh();
    OnChange(sender);
}

void TDataConvertController::LoadSessionOptions() {
    try {
        // Filling the controls must not read as the user changing them.
        if (view_) view_->DisableEvents();
        try {
            LoadOptions();
        } catch (...) {
            if (view_) view_->EnableEvents();
            throw;
        }
        if (view_) view_->EnableEvents();
        for (TDataConvertController* controller : subControllers_) controller->LoadSessionOptions();
    } catch (const std::exception& error) {
        Fail("LoadSessionOptions", error, "Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() {
    try {
        for (TDataConvertController* controller : subControllers_) controller->SaveSessionOptions();
        SaveOptions();
    } catch (const std::exception& error) {
        Fail("SaveSessionOptions", error, "Can not save session");
    }
}

bool TDataConvertController::IsValid() {
    if (view_ && !view_->Validate()) return false;
    if (!Validate()) return false;
    for (TDataConvertController* controller : subControllers_) {
        if (!controller->IsValid()) return false;
    }
    return true;
}

void TDataConvertController::SaveAndNotify() {
    SaveSessionOptions();
    NotifyChange(nullptr);
}

void TDataConvertController::Fail(const char* operation, const std::exception& error,
                                  const char* replacement) const {
    TLog::GetLogger().Error("Class: " + ClassName() + "." + operation + ", " + error.what());
    throw EStilbrook(replacement);
}

}  // namespace stilbrook
