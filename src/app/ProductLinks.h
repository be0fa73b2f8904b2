#pragma once

namespace stilbrook {

/// Where the maker can be found. The ".example" names are reserved: no
/// real site answers them until the product has its own addresses.
struct TProductLinks {
    static constexpr const char* kHomepage = "https://stilbrook.example/";
    static constexpr const char* kSupportEmail = "support@stilbrook.example";
    /// The host the update check asks for the newest version.
    static constexpr const char* kUpdateHost = "updates.stilbrook.example";
};

}  // namespace stilbrook
