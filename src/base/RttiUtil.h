#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Object.h"

namespace stilbrook {

/// Finds classes by qualified name ("UTableSourceOptions.TTableSourceOptions")
/// and creates them. Classes that are only ever created from a name are
/// registered at start-up by explicit registration functions.
class TRttiUtil {
public:
    using Constructor = std::function<std::unique_ptr<TObject>()>;
    using ComponentConstructor = std::function<std::unique_ptr<TObject>(TObject* owner)>;

    /// "U" + name + ".T" + name for a class name given without its "T".
    static std::string QualifiedName(const std::string& name);
    /// "U" + rest + "." + className for a class name with its "T".
    static std::string QualifiedNameOfClass(const std::string& className);

    static void RegisterClass(const std::string& qualifiedName, Constructor constructor);
    static void RegisterComponentClass(const std::string& qualifiedName,
                                       ComponentConstructor constructor);
    static bool IsRegistered(const std::string& qualifiedName);

    /// Registers T under the qualified name made from its class name.
    template <class T>
    static void RegisterClass() {
        RegisterClass(QualifiedNameOfClass(DemangledClassName(typeid(T).name())),
                      [] { return std::unique_ptr<TObject>(std::make_unique<T>()); });
    }

    /// Logs "Can not find class type: <name>" at error level on "Global" and
    /// raises it when no class has that name.
    static std::unique_ptr<TObject> CreateByName(const std::string& qualifiedName);
    static std::unique_ptr<TObject> CreateComponentByName(const std::string& qualifiedName,
                                                          TObject* owner);

    /// Creates by name and checks the base class; raises "Cast Error: TObject
    /// to <expected>, Real type: <found>" when the class is of another kind.
    template <class T>
    static std::unique_ptr<T> CreateAs(const std::string& qualifiedName,
                                       const std::string& expectedClassName) {
        std::unique_ptr<TObject> object = CreateByName(qualifiedName);
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        throw EStilbrook("Cast Error: TObject to " + expectedClassName +
                         ", Real type: " + object->ClassName());
    }
};

}  // namespace stilbrook
