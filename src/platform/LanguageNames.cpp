#include "platform/LanguageNames.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace stilbrook {

namespace {


constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"ar", "Arabic"},    {"bg", "Bulgarian"}, {"ca", "Catalan"},   {"cs", "Czech"},
    {"da", "Danish"},    {"de", "German"},    {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},   {"et", "Estonian"},  {"fi", "Finnish"},   {"fr", "French"},
    {"he", "Hebrew"},    {"hr", "Croatian"},  {"hu", "Hungarian"}, {"id", "Indonesian"},
    {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},    {"lt", "Lithuanian"},
    {"lv", "Latvian"},   {"nb", "Norwegian Bokmål"}, {"nl", "Dutch"}, {"nn", "Norwegian Nynorsk"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"}, {"ru", "Russian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"}, {"sr", "Serbian"},   {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    {"zh", "Chinese"},
};

constexpr std::pair<std::string_view, std::string_view> kTerritories[] = {
    {"AR", "Argentina"},      {"AT", "Austria"},        {"AU", "Australia"},
    {"BE", "Belgium"},        {"BG", "Bulgaria"},       {"BR", "Brazil"},
    {"CA", "Canada"},         {"CH", "Switzerland"},    {"CL", "Chile"},
    {"CN", "China"},          {"CO", "Colombia"},       {"CZ", "Czech Republic"},
    {"DE", "Germany"},        {"DK", "Denmark"},        {"EE", "Estonia"},
    {"ES", "Spain"},          {"FI", "Finland"},        {"FR", "France"},
    {"GB", "United Kingdom"}, {"GR", "Greece"},         {"HK", "Hong Kong"},
    {"HR", "Croatia"},        {"HU", "Hungary"},        {"ID", "Indonesia"},
    {"IE", "Ireland"},        {"IL", "Israel"},         {"IN", "India"},
    {"IT", "Italy"},          {"JP", "Japan"},          {"KR", "Korea"},
    {"LT", "Lithuania"},      {"LU", "Luxembourg"},     {"LV", "Latvia"},
    {"MX", "Mexico"},         {"NL", "Netherlands"},    {"NO", "Norway"},
    {"NZ", "New Zealand"},    {"PL", "Poland"},         {"PT", "Portugal"},
    {"RO", "Romania"},        {"RS", "Serbia"},         {"RU", "Russia"},
    {"SA", "Saudi Arabia"},   {"SE", "Sweden"},         {"SG", "Singapore"},
    {"SI", "Slovenia"},       {"SK", "Slovakia"},       {"TH", "Thailand"},
    {"TR", "Turkey"},         {"TW", "Taiwan"},         {"UA", "Ukraine"},
    {"US", "United States"},  {"VN", "Vietnam"},        {"ZA", "South Africa"},
};

template <std::size_t N>
std::string_view Lookup(const std::pair<std::string_view, std::string_view> (&table)[N], std::string_view code) {
    auto it = std::find_if(std::begin(table), std::end(table), [code](const auto& e) { return e.first == code; });
    return it == std::end(table) ? std::string_view() : it->second;
}

}  // namespace

std::string LocaleDisplayName(const std::string& localeName) {
    // language[_territory][.codeset][@modifier]
    std::string_view name = localeName;
    name = name.substr(0, name.find_first_of(".@"));
    std::size_t underscore = name.find('_');
    std::string_view language = Lookup(kLanguages, name.substr(0, underscore));
    if (language.empty()) {
        return localeName;
    }
    std::string result(language);
    if (underscore == std::string_view::npos) {
        return result;
    }
    std::string_view territoryCode = name.substr(underscore + 1);
    std::string_view territory = Lookup(kTerritories, territoryCode);
    result += " (" + std::string(territory.empty() ? territoryCode : territory) + ")";
    return result;
}

}  // namespace stilbrook
