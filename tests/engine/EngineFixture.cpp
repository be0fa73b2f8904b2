#include "EngineFixture.h"

#include <regex>

namespace stilbrook::test {

std::vector<std::string> EngineFixture::LogLines() const {
    // Each entry starts with "[yyyy-mm-dd hh:mm:ss:zzz] " and ends with CR LF;
    // an entry may hold CR LF itself, so entries are split at the stamps.
    std::string text = ReadAll(File("run.log"));
    std::regex stamp(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] )");
    std::vector<std::string> lines;
    auto begin = std::sregex_iterator(text.begin(), text.end(), stamp);
    std::vector<std::pair<std::size_t, std::size_t>> stamps;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        stamps.emplace_back(static_cast<std::size_t>(it->position()),
                            static_cast<std::size_t>(it->length()));
    }
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        std::size_t start = stamps[i].first + stamps[i].second;
        std::size_t end = i + 1 < stamps.size() ? stamps[i + 1].first : text.size();
        std::string entry = text.substr(start, end - start);
        if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "\r\n") == 0) entry.resize(entry.size() - 2);
        lines.push_back(entry);
    }
    return lines;
}

}  // namespace stilbrook::test
