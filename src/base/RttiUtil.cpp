/*
 * Maps qualified names to factory functions, in one table for plain classes and another for
 * components that take an owner. A class must be registered before it is created, and under the
 * matching kind: a name registered only as a component counts as registered, yet creating it as a
 * plain class raises. One mutex guards both tables.
 */
#include "base/RttiUtil.h"

#include <map>
#include <mutex>

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {

namespace {

struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, TRttiUtil::Constructor> constructors;
    std::map<std::string, TRttiUtil::ComponentConstructor> componentConstructors;
};

ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

[[noreturn]] void RaiseNotFound(const std::string& qualifiedName) {
    std::string message = "Can not find class type: " + qualifiedName;
    TLog::GetLogger().Error(message);
    throw EStilbrook(message);
}

}  // namespace

std::string TRttiUtil::QualifiedName(const std::string& name) {
    return "U" + name + ".T" + name;
}

std::string TRttiUtil::QualifiedNameOfClass(const std::string& className) {
    // Only the unit part loses a leading "T": "TOptions" gives "UOptions.TOptions", while
    // "Options" gives "UOptions.Options".
    std::string bare = !className.empty() && className[0] == 'T' ? className.substr(1) : className;
    return "U" + bare + "." + className;
}

void TRttiUtil::RegisterClass(const std::string& qualifiedName, Constructor constructor) {
    std::lock_guard guard(Registry().lock);
    // A second registration under the same name replaces the first.
    Registry().constructors[qualifiedName] = std::move(constructor);
}

void TRttiUtil::RegisterComponentClass(const std::string& qualifiedName,
                                       ComponentConstructor constructor) {
    std::lock_guard guard(Registry().lock);
    Registry().componentConstructors[qualifiedName] = std::move(constructor);
}

bool TRttiUtil::IsRegistered(const std::string& qualifiedName) {
    std::lock_guard guard(Registry().lock);
    return Registry().constructors.count(qualifiedName) > 0 ||
           Registry().componentConstructors.count(qualifiedName) > 0;
}

std::unique_ptr<TObject> TRttiUtil::CreateByName(const std::string& qualifiedName) {
    // The constructor is copied out under the lock and called after its release. The mutex is not
    // recursive, so a constructor that itself creates or registers a class by name would otherwise
    // lock it twice.
    Constructor constructor;
    {
        std::lock_guard guard(Registry().lock);
        auto found = Registry().constructors.find(qualifiedName);
        if (found != Registry().constructors.end()) constructor = found->second;
    }
    if (!constructor) RaiseNotFound(qualifiedName);
    return constructor();
}

std::unique_ptr<TObject> TRttiUtil::CreateComponentByName(const std::string& qualifiedName,
                                                          TObject* owner) {
    ComponentConstructor constructor;
    {
        std::lock_guard guard(Registry().lock);
        auto found = Registry().componentConstructors.find(qualifiedName);
        if (found != Registry().componentConstructors.end()) constructor = found->second;
    }
    if (!constructor) RaiseNotFound(qualifiedName);
    return constructor(owner);
}

}  // namespace stilbrook
