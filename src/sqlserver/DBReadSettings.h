#pragma once

namespace stilbrook {

/// Process-wide switches of the database reader, set once at start-up.
class TDBReadSettings {
public:
    /// When set, date, time and timestamp columns are rendered in fixed
    /// ISO-like formats instead of the connection's own text.
    static bool UseIsoDateTimeText();
    static void SetUseIsoDateTimeText(bool use);
};

}  // namespace stilbrook
