#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/ItemMapItem.h"
#include "session/SessionFileSetting.h"
#include "session/SessionServices.h"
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

    /// The servers every option model this factory creates works against.
    void SetServices(const TSessionServices& services) { services_ = services; }
    const TSessionServices& Services() const { return services_; }

    /// The wizard page class a product names for a role ("Source", "Dest",
    /// ...) of an item type; empty when it names none.
    std::string GetPageClass(const std::string& itemType, const std::string& dialogType) const;

    const std::vector<std::pair<std::string, std::string>>& ExtensionMap() const {
        return extensionMap_;
    }

protected:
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
    void AddPageClass(const std::string& dialogType, const std::string& itemType, const std::string& name);

private:
    template <class T>
    std::unique_ptr<T> Wired(std::unique_ptr<T> model) const {
        model->SetServices(services_);
        return model;
    }
    [[noreturn]] static void RaiseShapeError(const std::string& operation,
                                             const TConvertTypeOptions& options);
    static std::string LookUpClass(const std::map<std::string, TypeClassList>& table,
                                   const std::string& which, const std::string& type,
                                   const std::string& role);

    TSessionServices services_;
    std::vector<std::pair<std::string, std::string>> extensionMap_;
    std::map<std::string, TSessionFileSetting> fileSettings_;
    std::map<std::string, TypeClassList> sourceClassNames_;
    std::map<std::string, TypeClassList> destClassNames_;
    /// Page class names by (role, item type).
    std::map<std::pair<std::string, std::string>, std::string> pageClassNames_;
};

}  // namespace stilbrook
