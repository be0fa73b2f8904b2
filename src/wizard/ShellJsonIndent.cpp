#include "wizard/ShellJsonIndent.h"

namespace stilbrook {
namespace {

bool Opens(char c) { return c == '{' || c == '['; }
bool Closes(char c) { return c == '}' || c == ']'; }

/// The next character that is not a space, from `at`; 0 at the end.
char NextVisible(const std::string& json, std::size_t at) {
    while (at < json.size() && json[at] == ' ') ++at;
    return at < json.size() ? json[at] : '\0';
}

}  // namespace

std::string TShellJsonIndent::Indent(const std::string& json) {
    std::string out;
    int depth = 0;
    bool inString = false;
    auto newLine = [&] { out += "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' '); };
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size()) {
                out += json[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
        } else if (Opens(c) && Closes(NextVisible(json, i + 1))) {
            // An empty one stays on its line.
            out += c;
            while (json[i + 1] == ' ') ++i;
            out += json[++i];
        } else if (Opens(c)) {
            out += c;
            ++depth;
            newLine();
            while (i + 1 < json.size() && json[i + 1] == ' ') ++i;
        } else if (Closes(c)) {
            --depth;
            while (!out.empty() && out.back() == ' ') out.pop_back();
            newLine();
            out += c;
        } else if (c == ',' && depth > 0) {
            out += c;
            newLine();
            while (i + 1 < json.size() && json[i + 1] == ' ') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace stilbrook
