/*
 * Looks a name up among the explicitly set values first, then scans the parameters in order,
 * splitting each at its first "=", so "Filter=a=b" yields "a=b".
 */
#include "base/ParamList.h"

#include "platform/TextUtil.h"

namespace stilbrook {

std::string TParamList::Value(const std::string& name) const {
    if (auto set = set_.find(LowerCase(name)); set != set_.end()) return set->second;
    for (const auto& param : params_) {
        auto equals = param.find('=');
        if (equals == std::string::npos) continue;
        if (SameText(Trim(param.substr(0, equals)), name)) return Trim(param.substr(equals + 1));
    }
    return {};
}

std::string TParamList::Value(const std::string& name, const std::string& fallback) const {
    if (set_.contains(LowerCase(name))) return Value(name);
    // Unlike a set value, an empty "name=" from the command line still leads to the fallback.
    std::string value = Value(name);
    return value.empty() ? Value(fallback) : value;
}

void TParamList::Set(const std::string& name, const std::string& value) {
    set_[LowerCase(name)] = value;
}

}  // namespace stilbrook
