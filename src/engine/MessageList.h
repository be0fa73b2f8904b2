#pragma once

#include <string>

namespace stilbrook {

/// The multi-line message list of the execute page.
class TMessageList {
public:
    virtual ~TMessageList() = default;
    virtual void AddLine(const std::string& text) = 0;
    virtual void Clear() = 0;
};

}  // namespace stilbrook
