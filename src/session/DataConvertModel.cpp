#include "session/DataConvertModel.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/MyIniFile.h"
#include "platform/TextUtil.h"
#include "session/ConvertTypeOptions.h"

namespace stilbrook {

std::string TDataConvertModel::GetDescription() const {
    return "DataConvertModel class " + ClassName();
}

void TDataConvertModel::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    SaveTo(ini, section);
    ini.UpdateFile();
}

void TDataConvertModel::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    LoadFrom(ini, section);
}

std::string TDataConvertModel::DetectSessionSection(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::string text = LowerCase(std::string(std::istreambuf_iterator<char>(in), {}));
    static const char* const kSections[][2] = {{"[load]", "Load"},
                                               {"[unload]", "Unload"},
                                               {"[import]", "Import"},
                                               {"[export]", "Export"},
                                               {"[convert]", "Convert"}};
    for (const auto& [marker, name] : kSections) {
        if (text.find(marker) != std::string::npos) return name;
    }
    return {};
}

std::unique_ptr<TConvertTypeOptions> TDataConvertModel::ReadConvertTypeFromFile(
    const std::string& fileName) {
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromFile(fileName, DetectSessionSection(fileName));
    if (options->SourceType.empty() || options->DestType.empty()) return nullptr;
    return options;
}

}  // namespace stilbrook
