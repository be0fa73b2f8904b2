#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace stilbrook {

class TConvertStatus;

/// The progress of a command-line run for a person watching it: on a
/// terminal one line per item, redrawn at most twice a second and taken away
/// when the item ends; as plain lines every ten seconds where asked for (a
/// nohup log). Never where nobody asked and nobody watches (a log file, a
/// pipe, cron mail).
class TTerminalProgress {
public:
    enum class TMode { Off, Terminal, Plain };

    /// The mode for the "progress" parameter's value: "0" off, "1" plain
    /// lines, empty: a line on standard error when it is a terminal.
    static TMode ModeFor(const std::string& parameter);

    TTerminalProgress(TMode mode, std::FILE* out) : mode_(mode), out_(out) {}
    ~TTerminalProgress() { Clear(); }
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    /// Whether it shows anything at all.
    bool Shows() const { return mode_ != TMode::Off; }
    /// After a row: redraws when due. `item` names the item, `rows` are
    /// the rows read so far, `total` the rows announced (-1: unknown).
    void Update(const std::string& item, std::int64_t rows, std::int64_t total);
    /// Takes the terminal line away, if one is drawn.
    void Clear();
    /// "dbo.Big: 12000 of 30000 rows (40%), 25000 rows/s, 1 s left".
    static std::string Line(const std::string& item, std::int64_t rows, std::int64_t total, double seconds);

private:
    using TClock = std::chrono::steady_clock;

    TMode mode_;
    std::FILE* out_;
    std::string item_;
    TClock::time_point itemStarted_{};
    TClock::time_point drawnAt_{};
    bool drawn_ = false;
};

}  // namespace stilbrook
