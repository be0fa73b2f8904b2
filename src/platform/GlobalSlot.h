#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

/// One process-wide pointer published at start-up and read by the rest of
/// the system. The publisher owns the object; the slot only points at it.
template <class T>
class TGlobalSlot {
public:
    explicit constexpr TGlobalSlot(const char* what) : what_(what) {}

    void Set(T* value) { value_ = value; }
    bool IsSet() const { return value_ != nullptr; }
    T* Find() const { return value_; }
    /// Raises "<what> not available." when nothing is published.
    T& Get() const {
        if (value_ == nullptr) throw EStilbrook(std::string(what_) + " not available.");
        return *value_;
    }

private:
    const char* what_;
    T* value_ = nullptr;
};

}  // namespace stilbrook
