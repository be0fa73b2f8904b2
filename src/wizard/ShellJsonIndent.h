#pragma once

#include <string>

namespace stilbrook {

/// Lays one document's shell JSON out over lines, each member and element
/// on its own, nested ones indented, so that a document with embedded
/// arrays and documents reads as a tree. Only the layout changes: text in
/// strings is kept as it is, and empty arrays and documents stay "[]", "{}".
class TShellJsonIndent {
public:
    static std::string Indent(const std::string& json);
};

}  // namespace stilbrook
