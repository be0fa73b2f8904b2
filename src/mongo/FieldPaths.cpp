/*
 * Checks whether a list of destination field names can share one document. `FindProblem` first
 * converts the names with `StoredName`, then looks at each name alone and against those before it,
 * stopping at the first problem. `CheckMap` turns that problem into an exception.
 */
#include "mongo/FieldPaths.h"

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

/// `inner` lies inside `outer`'s place: "a.b" inside "a".
bool Inside(const std::string& inner, const std::string& outer) {
    // The dot test keeps "ab" out of "a", and the size test makes that index valid and excludes
    // equal names.
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '.';
}

}  // namespace

std::string TFieldPaths::StoredName(std::string_view name) { return ReplaceAll(std::string(name), "/", "_"); }

std::vector<std::string> TFieldPaths::Parts(std::string_view storedName) {
    return Split(std::string(storedName), '.');
}

TFieldPaths::TProblem TFieldPaths::FindProblem(const std::vector<std::string>& names, const std::vector<int>& numbers) {
    auto field = [&](std::size_t i) {
        // Falls back to counting from 1 for a field that `numbers` does not cover.
        int number = i < numbers.size() ? numbers[i] : static_cast<int>(i) + 1;
        return "field #" + std::to_string(number) + " (\"" + names[i] + "\")";
    };
    std::vector<std::string> stored;
    for (const auto& name : names) stored.push_back(StoredName(name));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i].empty()) return {i, field(i) + " has no name"};
        // Relies on `Split` returning empty pieces, so that "a..b" or a trailing dot is caught.
        for (const auto& part : Parts(stored[i])) {
            if (part.empty()) return {i, field(i) + " has an empty part between its dots"};
        }
        // Looking back only compares each pair once and puts the blame on the later field.
        for (std::size_t j = 0; j < i; ++j) {
            if (stored[i] == stored[j]) {
                // "a/b" beside "a_b" collide only after conversion, so the message adds the
                // reason.
                std::string rewritten = names[i] == names[j] ? "" : " (\"/\" is stored as \"_\")";
                return {i, field(i) + " is stored as the same field as " + field(j) + rewritten +
                               ": one of the two columns would be lost"};
            }
            // Tested both ways because either may come first: "a" then "a.b", or the reverse.
            // "a.b" and "a.c" pass.
            if (Inside(stored[i], stored[j]) || Inside(stored[j], stored[i])) {
                return {i, field(i) + " and " + field(j) +
                               " cannot both be stored: one holds a value where the other needs an embedded document"};
            }
        }
    }
    // `Field` is 0 here too, so test `Text` to learn whether there is a problem.
    return {};
}

void TFieldPaths::CheckMap(const std::vector<std::string>& names, const std::string& what) {
    std::string problem = MapProblem(names);
    if (!problem.empty()) throw EStilbrook("The field map of " + what + " is refused: " + problem + ".");
}

}  // namespace stilbrook
