#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

/// The parts of text whose parts each end with a NUL (as /proc/PID/cmdline).
inline std::vector<std::string> SplitAtNul(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    return parts;
}

}  // namespace stilbrook::test
