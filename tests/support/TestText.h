#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "platform/Exceptions.h"

namespace stilbrook::test {

/// The message of the failure `action` raises, or "<no error>".
template <class Action>
std::string MessageOf(Action action) {
    try {
        action();
    } catch (const EStilbrook& error) {
        return error.what();
    }
    return "<no error>";
}

/// The whole content of a file; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace stilbrook::test
