#include "sqlserver/DefinedValuesParser.h"

#include <cctype>
#include <sstream>

namespace stilbrook {

namespace {

/// " =" and "= " become "=" until none is left: "a = 5" and "a  =  5" alike.
std::string Normalised(std::string text) {
    for (const char* pattern : {" =", "= "}) {
        for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at > 0 ? at - 1 : 0)) {
            text.erase(pattern[0] == ' ' ? at : at + 1, 1);
        }
    }
    return text;
}

/// Words as a command line has them: blanks separate, double quotes group
/// and are dropped.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '|'; }

}  // namespace

TDefinedValuesParser::TDefinedValuesParser(std::string script) : script_(std::move(script)) { ReadDefinitions(); }

void TDefinedValuesParser::ReadDefinitions() {
    std::istringstream lines(script_);
    for (std::string line; std::getline(lines, line);) {
        auto at = line.find("DEFINE");
        if (at == std::string::npos) continue;
        std::vector<std::string> words = Words(Normalised(line.substr(at)));
        for (std::size_t i = 1; i < words.size(); ++i) {
            auto equals = words[i].find('=');
            if (equals == std::string::npos || equals == 0) continue;
            definitions_.emplace_back(words[i].substr(0, equals), words[i].substr(equals + 1));
        }
    }
}

const std::string* TDefinedValuesParser::Find(const std::string& name) const {
    for (auto it = definitions_.rbegin(); it != definitions_.rend(); ++it) {
        if (it->first == name) return &it->second;
    }
    return nullptr;
}

std::string TDefinedValuesParser::Substituted() const {
    if (definitions_.empty()) return script_;
    std::string result;
    result.reserve(script_.size());
    for (std::size_t i = 0; i < script_.size();) {
        if (script_.compare(i, 2, "&&") == 0) {
            std::size_t end = i + 2;
            while (end < script_.size() && IsNameCharacter(script_[end])) ++end;
            if (const std::string* value = Find(script_.substr(i + 2, end - i - 2))) {
                result += *value;
                i = end;
                continue;
            }
        }
        result += script_[i++];
    }
    return result;
}

}  // namespace stilbrook
