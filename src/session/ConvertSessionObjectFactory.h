#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/ItemMapItem.h"
#include "session/SessionFileSetting.h"
#include "session/SessionObjectFactory.h"

namespace stilbrook {

class TConvertSession;
class TConvertTypeOptions;
class TDestOptions;
class TDestSetContainOptions;
class TDestSetOptions;
class TItemMapDestColumnOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;
class TConvertSessionExecuteController;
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

/// Knows which session kinds exist, their files, and which classes serve
/// each (type, role) pair; creates every session part from those tables.
/// A product fills the tables in its constructor through `Initialize`.
class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    using TypeClassList = std::vector<std::pair<std::string, std::string>>;

    ~TConvertSessionObjectFactory() override;

    /// The extension (with its dot) is one of the session extensions; case matters.
    bool IsSessionFile(const std::string& fileName) const override;
    std::unique_ptr<TConvertSession> LoadSession(const std::string& fileName) override;
    /// A TConvertSessionExecutor.
    std::unique_ptr<TSessionExecutor> NewExecutor() override;
    /// A TLogConvertOutputer on `logFile`.
    std::unique_ptr<TConvertOutputer> NewLogOutputer(const std::string& sessionFile,
                                                     const std::string& logFile) override;

    virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceItemType, std::vector<TItemMapItem>& items) = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destItemType, std::vector<TItemMapItem>& items) = 0;
    /// Whether the field map grid shows its NULLIF column.
    virtual bool ShowNullIfColumn() const { return true; }

    std::string GetSourceTypeClass(const std::string& type, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& type, const std::string& role) const;
    /// All fields empty for an unknown kind.
    TSessionFileSetting GetFileSetting(const std::string& convertType) const;
    /// Empty when the extension is unknown.
    std::string GetConvertTypeByExtension(const std::string& extension) const;
    /// Raises "invalid session file: ..." for a path that is no file or a
    /// file without the session's section.
    static void CheckIsSessionFile(const std::string& fileName);
    /// Raises for a convert type this factory does not know, or whose source
    /// and destination types do not make it.
    void CheckConvertType(const TConvertTypeOptions& options, const std::string& fileName) const;
    static std::string GetItemsWord(const std::string& setType);

    std::unique_ptr<TConvertSession> NewSession(const TConvertTypeOptions& options);
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& type);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& type);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& type);
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& type);
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& options);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& options);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& options);

    // The wizard's parts, by type and by session shape.
    std::unique_ptr<TSourceUIPackage> NewSourceUIPackage(const std::string& type);
    std::unique_ptr<TSourceController> NewSourceController(const std::string& type);
    std::unique_ptr<TUIPackage> NewSourceSetChoiceUIPackage(const std::string& type);
    std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const std::string& type);
    std::unique_ptr<TUIPackage> NewDestUIPackage(const std::string& type);
    std::unique_ptr<TDestController> NewDestController(const std::string& type);
    std::unique_ptr<TUIPackage> NewDestSetContainUIPackage(const std::string& type);
    std::unique_ptr<TDataConvertController> NewDestSetContainController(const std::string& type);
    std::unique_ptr<TUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions& options);
    std::unique_ptr<TUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions& options);
    std::unique_ptr<TDataConvertController> NewSourceSetController(const TConvertTypeOptions& options);
    std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions& options);
    std::unique_ptr<TUIPackage> NewExecuteUIPackage(const TConvertTypeOptions& options);
    std::unique_ptr<TConvertSessionExecuteController> NewExcuteController(const TConvertTypeOptions& options);
    std::unique_ptr<TUIPackage> NewItemMapUIPackage(const TConvertTypeOptions& options);
    /// Null for a shape it does not know.
    std::unique_ptr<TItemMapController> NewItemMapController(const TConvertTypeOptions& options);
    /// A null field map for sets of destinations; raises for other shapes.
    virtual std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions& options);
    /// Empty for sets of destinations.
    std::unique_ptr<TUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions& options);
    /// An empty package: a MongoDB destination has no preview.
    std::unique_ptr<TUIPackage> NewPreviewUIPackage(const TConvertTypeOptions& options);
    std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& options);
    /// The page of a role ("Summary", "Convert", ...) for an item type; the
    /// desktop application registers the page classes by name.
    virtual std::unique_ptr<TWizardPage> NewWizardDialog(const std::string& itemType, const std::string& dialogType);

    const std::vector<std::pair<std::string, std::string>>& ExtensionMap() const {
        return extensionMap_;
    }

protected:
    /// Creates a registered page class by its name ("OpenTableDlg").
    static std::unique_ptr<TWizardPage> NewPage(const std::string& className);
    TConvertSessionObjectFactory() = default;
    /// Fills the tables in order: extensions, file settings, form classes,
    /// class names. The most derived constructor calls it once.
    void Initialize();

    virtual void FillExtensionMap() = 0;
    virtual void FillFileSettings() = 0;
    virtual void FillClassNames() = 0;

    void AddExtension(const std::string& extension, const std::string& convertType);
    void AddFileSetting(const std::string& convertType, const TSessionFileSetting& setting);
    void AddSourceClass(const std::string& role, const std::string& type, const std::string& name);
    void AddDestClass(const std::string& role, const std::string& type, const std::string& name);

private:
    [[noreturn]] static void RaiseShapeError(const std::string& operation,
                                             const TConvertTypeOptions& options);
    static std::string LookUpClass(const std::map<std::string, TypeClassList>& table,
                                   const std::string& which, const std::string& type,
                                   const std::string& role);

    std::vector<std::pair<std::string, std::string>> extensionMap_;
    std::map<std::string, TSessionFileSetting> fileSettings_;
    std::map<std::string, TypeClassList> sourceClassNames_;
    std::map<std::string, TypeClassList> destClassNames_;
};

}  // namespace stilbrook
