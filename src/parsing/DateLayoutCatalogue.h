#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parsing/DateLayout.h"
#include "parsing/Regex.h"

namespace stilbrook {

/// The 85 named date layouts in detection order, each with its compiled
/// expression. Built once per process on first use and never changed, so all
/// threads share it.
class TDateLayoutCatalogue {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static const TDateLayoutCatalogue& Instance();

    std::size_t Count() const { return layouts_.size(); }
    const TDateLayout& Layout(std::size_t index) const { return layouts_[index]; }
    const TRegex& Regex(std::size_t index) const { return regexes_[index]; }
    /// The position of a layout name (case-sensitive), npos when unknown.
    std::size_t IndexOf(std::string_view name) const;
    /// Enough match room for any expression of the catalogue.
    int MaxCaptureCount() const { return maxCaptureCount_; }

    TDateLayoutCatalogue(const TDateLayoutCatalogue&) = delete;
    TDateLayoutCatalogue& operator=(const TDateLayoutCatalogue&) = delete;

private:
    TDateLayoutCatalogue();

    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    std::vector<TDateLayout> layouts_;
    std::vector<TRegex> regexes_;
    std::unordered_map<std::string, std::size_t, TNameHash, std::equal_to<>> indexByName_;
    int maxCaptureCount_ = 0;
};

}  // namespace stilbrook
