#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "wizard/DataConvertView.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

class TDataConvertModel;

/// Moves values between one option model and one view, validates them and
/// reports changes to its owner. Subclasses copy values (`SaveOptions`,
/// `LoadOptions`), make their view from their package (`CreateView`) and add
/// their own checks (`Validate`); a controller made of others lists them as
/// sub-controllers and hands each its part of the package and of the model.
class TDataConvertController : public TObject {
public:
    using TChangeHandler = TDataConvertView::TChangeHandler;

    /// The owner that listens to this controller.
    TChangeHandler OnChange;

    /// Copies the controls' values into the option model.
    virtual void SaveOptions() {}
    /// Copies the option model's values into the controls (events suspended).
    virtual void LoadOptions() {}
    /// Makes the view from the package (`SetView`).
    virtual void CreateView() {}
    /// A controller with sub-controllers overrides this and calls `Init` on
    /// each with its part of the package.
    virtual void InitUIForSubControllers();
    virtual bool Validate() { return true; }
    virtual void SetOptions(TDataConvertModel* model) { options_ = model; }

    /// Keeps the package, makes the view, listens to it, then inits the
    /// sub-controllers.
    void Init(TUIPackage* package);
    /// A control changed: the model takes the controls' values, the owner hears of it.
    void ViewChanged(const void* sender);
    /// Refreshes the model (a source re-reads its sample), then tells the owner.
    void NotifyChange(const void* sender);
    /// Model → controls, this controller first; raises "Can not load session".
    void LoadSessionOptions();
    /// Controls → model, sub-controllers first; raises "Can not save session".
    void SaveSessionOptions();
    /// The view's check, this controller's, then each sub-controller's, up to
    /// the first that fails (it has shown its message).
    bool IsValid();
    void SaveAndNotify();

    TDataConvertView* View() const { return view_.get(); }
    TUIPackage* Package() const { return package_; }
    TDataConvertModel* Options() const { return options_; }

protected:
    void SetView(std::unique_ptr<TDataConvertView> view) { view_ = std::move(view); }
    /// Not owned: each subclass keeps its own.
    void AddSubController(TDataConvertController* controller) { subControllers_.push_back(controller); }
    const std::vector<TDataConvertController*>& SubControllers() const { return subControllers_; }

    /// The package as the class of this controller's area; raises "Cast Error:
    /// TUIPackage to <name>, Real type: <class>" for another.
    template <class TPackage>
    TPackage& PackageAs(const std::string& name) const {
        return CastTo<TPackage>(package_, "TUIPackage", name);
    }
    /// The option model as the class this controller edits.
    template <class TModel>
    TModel& OptionsAs(const std::string& name) const {
        return CastTo<TModel>(options_, "TDataConvertModel", name);
    }

private:
    template <class T, class TBase>
    static T& CastTo(TBase* object, const char* baseName, const std::string& name) {
        if (auto* typed = dynamic_cast<T*>(object)) return *typed;
        throw EStilbrook("Cast Error: " + std::string(baseName) + " to " + name +
                         ", Real type: " + (object != nullptr ? object->ClassName() : std::string("nil")));
    }
    /// Logs "Class: <class>.<operation>, <message>" and raises `replacement`.
    [[noreturn]] void Fail(const char* operation, const std::exception& error, const char* replacement) const;

    TUIPackage* package_ = nullptr;
    TDataConvertModel* options_ = nullptr;
    std::unique_ptr<TDataConvertView> view_;
    std::vector<TDataConvertController*> subControllers_;
};

}  // namespace stilbrook
