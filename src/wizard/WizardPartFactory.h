#pragma once

#include <memory>
#include <string>

namespace stilbrook {

class TConvertSessionObjectFactory;
class TConvertSessionExecuteController;
class TConvertTypeOptions;
class TConvertUIPackage;
class TDataConvertController;
class TDestController;
class TDestSetController;
class TFieldMapController;
class TItemMapController;
class TSourceController;
class TSourceUIPackage;
class TUIPackage;
class TWizardPage;

/// Makes the wizard's controllers, UI packages and pages for a session
/// kind. Which class serves a type is read from the session factory's class
/// tables (names only), so the session models never see the wizard.
class TWizardPartFactory {
public:
    explicit TWizardPartFactory(const TConvertSessionObjectFactory& sessions);
    /// Over the session factory the application published.
    static TWizardPartFactory Current();

    std::unique_ptr<TSourceUIPackage> NewSourceUIPackage(const std::string& type) const;
    std::unique_ptr<TSourceController> NewSourceController(const std::string& type) const;
    std::unique_ptr<TUIPackage> NewSourceSetChoiceUIPackage(const std::string& type) const;
    std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const std::string& type) const;
    std::unique_ptr<TUIPackage> NewDestUIPackage(const std::string& type) const;
    std::unique_ptr<TDestController> NewDestController(const std::string& type) const;
    std::unique_ptr<TUIPackage> NewDestSetContainUIPackage(const std::string& type) const;
    std::unique_ptr<TDataConvertController> NewDestSetContainController(const std::string& type) const;

    std::unique_ptr<TUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions& options) const;
    std::unique_ptr<TUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions& options) const;
    std::unique_ptr<TDataConvertController> NewSourceSetController(const TConvertTypeOptions& options) const;
    std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions& options) const;
    std::unique_ptr<TUIPackage> NewExecuteUIPackage(const TConvertTypeOptions& options) const;
    std::unique_ptr<TConvertSessionExecuteController> NewExcuteController(const TConvertTypeOptions& options) const;
    std::unique_ptr<TUIPackage> NewItemMapUIPackage(const TConvertTypeOptions& options) const;
    /// Null for a shape it does not know.
    std::unique_ptr<TItemMapController> NewItemMapController(const TConvertTypeOptions& options) const;
    /// A null field map for sets of destinations; otherwise the destination
    /// type's own field map controller.
    std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions& options) const;
    /// Empty for sets of destinations.
    std::unique_ptr<TUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions& options) const;
    /// The incremental read of one table or query; an empty package for
    /// sessions of many tables.
    std::unique_ptr<TUIPackage> NewIncrementalUIPackage(const TConvertTypeOptions& options) const;
    /// An empty package: a MongoDB destination has no preview.
    std::unique_ptr<TUIPackage> NewPreviewUIPackage(const TConvertTypeOptions& options) const;
    std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& options) const;
    /// The page of a role ("Source", "Summary", "Convert", ...) for an item
    /// type; the desktop application registers the page classes by name.
    std::unique_ptr<TWizardPage> NewWizardDialog(const std::string& itemType, const std::string& dialogType) const;

private:
    [[noreturn]] static void RaiseShapeError(const std::string& operation, const TConvertTypeOptions& options);
    static std::unique_ptr<TWizardPage> NewPage(const std::string& className);

    const TConvertSessionObjectFactory& sessions_;
};

/// Makes the wizard's controllers and packages named in the class tables
/// creatable by name.
void RegisterWizardClasses();

}  // namespace stilbrook
