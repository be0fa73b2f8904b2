#include "app/TerminalProgress.h"

#include <unistd.h>

namespace stilbrook {

namespace {

constexpr std::chrono::milliseconds kTerminalEvery(500);
constexpr std::chrono::seconds kPlainEvery(10);

/// "1 h 02 min", "3 min 05 s", "12 s".
std::string Duration(double seconds) {
    auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    } else if (whole >= 60) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld s", whole);
    }
    return text;
}

}  // namespace

TTerminalProgress::TMode TTerminalProgress::ModeFor(const std::string& parameter) {
    if (parameter == "0") return TMode::Off;
    if (parameter == "1") return TMode::Plain;
    return ::isatty(STDERR_FILENO) ? TMode::Terminal : TMode::Off;
}

std::string TTerminalProgress::Line(const std::string& item, std::int64_t rows, std::int64_t total,
                                    double seconds) {
    // The reader's "From Table: dbo.Big" reads as "Table: dbo.Big".
    std::string name = item.rfind("From ", 0) == 0 ? item.substr(5) : item;
    std::string line = name + ": " + std::to_string(rows) + " of " + (total >= 0 ? std::to_string(total) : "?") +
                       " rows";
    if (total > 0) line += " (" + std::to_string(rows * 100 / total) + "%)";
    if (seconds <= 0) return line;
    double rate = static_cast<double>(rows) / seconds;
    line += ", " + std::to_string(static_cast<long long>(rate)) + " rows/s";
    if (total >= rows && rate > 0) line += ", " + Duration(static_cast<double>(total - rows) / rate) + " left";
    return line;
}

void TTerminalProgress::Update(const std::string& item, std::int64_t rows, std::int64_t total) {
    if (mode_ == TMode::Off) return;
    TClock::time_point now = TClock::now();
    if (item != item_) {
        Clear();
        item_ = item;
        itemStarted_ = now;
        drawnAt_ = now;
        return;
    }
    if (now - drawnAt_ < (mode_ == TMode::Terminal ? TClock::duration(kTerminalEvery) : kPlainEvery)) return;
    drawnAt_ = now;
    std::string line = Line(item, rows, total, std::chrono::duration<double>(now - itemStarted_).count());
    if (mode_ == TMode::Plain) {
        std::fprintf(out_, "%s\n", line.c_str());
    } else {
        std::fprintf(out_, "\r%s\033[K", line.c_str());
        drawn_ = true;
    }
    std::fflush(out_);
}

void TTerminalProgress::Clear() {
    if (!drawn_) return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    drawn_ = false;
}

}  // namespace stilbrook
