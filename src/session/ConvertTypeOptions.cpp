#include "session/ConvertTypeOptions.h"

#include "platform/IniFile.h"

namespace stilbrook {

namespace {

const char* const kTo = "To";

}  // namespace

TConvertTypeOptions::TConvertTypeOptions(const std::string& convertType)
    : ConvertType(convertType) {
    DeriveMissingTypes();
}

TConvertTypeOptions::TConvertTypeOptions(const TConvertTypeOptions& other)
    : TDataConvertModel(),
      ConvertType(other.ConvertType),
      SourceType(other.SourceType),
      DestType(other.DestType),
      SourceStoreType(other.SourceStoreType) {
    DeriveMissingTypes();
}

TConvertTypeOptions& TConvertTypeOptions::operator=(const TConvertTypeOptions& other) {
    ConvertType = other.ConvertType;
    SourceType = other.SourceType;
    DestType = other.DestType;
    SourceStoreType = other.SourceStoreType;
    DeriveMissingTypes();
    return *this;
}

void TConvertTypeOptions::DeriveMissingTypes() {
    auto to = ConvertType.find(kTo);
    if (to == std::string::npos) return;
    if (SourceType.empty()) SourceType = ConvertType.substr(0, to);
    if (DestType.empty()) DestType = ConvertType.substr(to + 2);
}

void TConvertTypeOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "ConvertType", ConvertType);
    ini.WriteString(section, "SourceType", SourceType);
    ini.WriteString(section, "DestType", DestType);
    ini.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    ConvertType = ini.ReadString(section, "ConvertType", "");
    SourceType = ini.ReadString(section, "SourceType", "");
    DestType = ini.ReadString(section, "DestType", "");
    SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

bool TConvertTypeOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TConvertTypeOptions*>(&other);
    return that != nullptr && ConvertType == that->ConvertType &&
           SourceType == that->SourceType && DestType == that->DestType &&
           SourceStoreType == that->SourceStoreType;
}

std::string TConvertTypeOptions::GetDescription() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType +
           ", DestType: " + DestType + ", SourceStoreType: " + SourceStoreType;
}

TSessionShape TConvertTypeOptions::Shape() const {
    bool sourceIsSet = IsSetType(SourceType);
    bool destIsSet = IsSetType(DestType);
    if (!sourceIsSet && !destIsSet) return TSessionShape::OneToOne;
    if (sourceIsSet && !destIsSet) return TSessionShape::NToOne;
    if (sourceIsSet && destIsSet) return TSessionShape::NToN;
    return TSessionShape::Invalid;
}

bool TConvertTypeOptions::IsSetType(const std::string& type) {
    return type.find("Set") != std::string::npos;
}

std::string TConvertTypeOptions::ItemTypeOf(const std::string& type) {
    auto set = type.find("Set");
    return set == std::string::npos ? type : type.substr(0, set);
}

}  // namespace stilbrook
