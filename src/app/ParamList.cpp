#include "app/ParamList.h"

#include "platform/TextUtil.h"

namespace stilbrook {

std::string TParamList::Value(const std::string& name) const {
    for (const auto& param : params_) {
        auto equals = param.find('=');
        if (equals == std::string::npos) continue;
        if (SameText(Trim(param.substr(0, equals)), name)) return Trim(param.substr(equals + 1));
    }
    return {};
}

std::string TParamList::Value(const std::string& name, const std::string& fallback) const {
    std::string value = Value(name);
    return value.empty() ? Value(fallback) : value;
}

}  // namespace stilbrook
