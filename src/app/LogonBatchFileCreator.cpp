#include "app/LogonBatchFileCreator.h"

#include "app/LogonBatchOptions.h"
#include "platform/TextUtil.h"
#include "base/LogonOption.h"

namespace stilbrook {

namespace {

constexpr std::string_view kPasswordKey = "password=\"";
constexpr const char* kMask = "******";

std::string TypeLabel(const TLogonOption* option, const char* role) {
    if (option == nullptr) return {};
    std::string type = option->GetDBType();
    return type.empty() ? std::string() : type + " (" + role + ")";
}

std::string OptionString(const TLogonOption* option) {
    if (option == nullptr) return {};
    return TLogonBatchFileCreator::MaskPassword(option->GetCmdLineParams(), option->Password);
}

}  // namespace

std::unique_ptr<TBatchOptions> TLogonBatchFileCreator::CreateOptions() const {
    return CreateLogonOptions();
}

std::unique_ptr<TLogonBatchOptions> TLogonBatchFileCreator::CreateLogonOptions() const {
    auto options = std::make_unique<TLogonBatchOptions>();
    options->SourceLogonOption = SourceLogonOption;
    options->TargetLogonOption = TargetLogonOption;
    if (IsTaskMode()) options->KeyName = "task";
    return options;
}

std::string TLogonBatchFileCreator::SessionFileCaption() const {
    return IsTaskMode() ? "Task File" : "Session File";
}

std::string TLogonBatchFileCreator::SourceDBType() const {
    return TypeLabel(SourceLogonOption, "Source DB");
}

std::string TLogonBatchFileCreator::TargetDBType() const {
    return TypeLabel(TargetLogonOption, "Target DB");
}

std::string TLogonBatchFileCreator::SourceDBOptionString() const {
    return OptionString(SourceLogonOption);
}

std::string TLogonBatchFileCreator::TargetDBOptionString() const {
    return OptionString(TargetLogonOption);
}

std::string TLogonBatchFileCreator::MaskPassword(const std::string& params,
                                                 const std::string& password) {
    std::string lowered = LowerCase(params);
    auto key = lowered.find(kPasswordKey);
    if (key == std::string::npos) return params;
    auto start = key + kPasswordKey.size();
    std::size_t end = std::string::npos;
    // The known password may hold a quote; stopping at the first quote would
    // show the rest of it.
    if (!password.empty() && params.compare(start, password.size(), password) == 0 &&
        params.compare(start + password.size(), 1, "\"") == 0) {
        end = start + password.size();
    } else {
        end = params.find('"', start);
    }
    if (end == std::string::npos) end = params.size();
    return params.substr(0, start) + kMask + params.substr(end);
}

bool TLogonBatchFileCreator::IsTaskMode() const {
    return SameText(Mode, "task");
}

}  // namespace stilbrook
