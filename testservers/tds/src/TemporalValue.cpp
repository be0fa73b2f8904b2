#include "TemporalValue.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace stilbrook::tds {

namespace {

constexpr int64_t kTicksPerDay = 864000000000LL;

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// A small cursor over the text; every reader returns false on a mismatch.
struct Cursor {
    std::string_view s;
    size_t i = 0;
    bool Digits(int n, int& out) {
        out = 0;
        for (int k = 0; k < n; ++k, ++i) {
            if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    }
    bool Eat(char c) {
        if (i < s.size() && s[i] == c) return ++i, true;
        return false;
    }
    bool AtDigit() const { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); }
    void SkipSpaces() {
        while (i < s.size() && s[i] == ' ') ++i;
    }
    bool Done() const { return i >= s.size(); }
};

bool ParseDate(Cursor& c, int& y, int& m, int& d) {
    if (!c.Digits(4, y)) return false;
    bool dashed = c.Eat('-');
    if (!c.Digits(2, m)) return false;
    if (dashed && !c.Eat('-')) return false;
    if (!c.Digits(2, d)) return false;
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool ParseTime(Cursor& c, int64_t& ticks) {
    int h = 0, mi = 0, sec = 0;
    if (!c.Digits(2, h) || !c.Eat(':') || !c.Digits(2, mi)) return false;
    if (c.Eat(':') && !c.Digits(2, sec)) return false;
    int64_t fraction = 0;
    if (c.Eat('.')) {
        int digits = 0;
        while (c.AtDigit()) {
            if (digits < 7) fraction = fraction * 10 + (c.s[c.i] - '0');
            ++digits;
            ++c.i;
        }
        for (; digits < 7; ++digits) fraction *= 10;
    }
    if (h > 23 || mi > 59 || sec > 59) return false;
    ticks = ((h * 60LL + mi) * 60 + sec) * 10000000LL + fraction;
    return true;
}

bool ParseOffset(Cursor& c, int& minutes) {
    c.SkipSpaces();
    if (c.Done()) return true;
    if (c.Eat('Z')) return c.Done();
    int sign = c.Eat('+') ? 1 : c.Eat('-') ? -1 : 0;
    int h = 0, m = 0;
    if (sign == 0 || !c.Digits(2, h)) return false;
    c.Eat(':');
    if (!c.Digits(2, m)) return false;
    minutes = sign * (h * 60 + m);
    return c.Done();
}

}  // namespace

std::optional<TemporalValue> TemporalValue::Parse(std::string_view text) {
    Cursor c{text};
    c.SkipSpaces();
    TemporalValue v;
    bool timeOnly = text.size() > c.i + 2 && text[c.i + 2] == ':';
    if (timeOnly) {
        if (!ParseTime(c, v.ticks_)) return std::nullopt;
    } else {
        if (!ParseDate(c, v.year_, v.month_, v.day_)) return std::nullopt;
        if (c.Eat('T') || (c.Eat(' ') && c.AtDigit())) {
            c.SkipSpaces();
            if (!ParseTime(c, v.ticks_)) return std::nullopt;
        }
    }
    if (!ParseOffset(c, v.offsetMinutes_)) return std::nullopt;
    return v;
}

int TemporalValue::Compare(std::string_view a, std::string_view b) {
    std::optional<TemporalValue> x = Parse(a), y = Parse(b);
    if (x && y) {
        auto instant = [](const TemporalValue& v) {
            return DaysFromCivil(v.year_, v.month_, v.day_) * kTicksPerDay + v.ticks_ - v.offsetMinutes_ * 600000000LL;
        };
        int64_t i = instant(*x), j = instant(*y);
        return i < j ? -1 : i > j ? 1 : 0;
    }
    if (x || y) return x ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int64_t TemporalValue::DaysSinceYearOne() const { return DaysFromCivil(year_, month_, day_) - DaysFromCivil(1, 1, 1); }

int64_t TemporalValue::DaysSince1900() const { return DaysFromCivil(year_, month_, day_) - DaysFromCivil(1900, 1, 1); }

TemporalValue TemporalValue::ShiftedByMinutes(int64_t minutes) const {
    int64_t total = DaysFromCivil(year_, month_, day_) * kTicksPerDay + ticks_ + minutes * 600000000LL;
    int64_t days = total / kTicksPerDay;
    int64_t rest = total % kTicksPerDay;
    if (rest < 0) {
        rest += kTicksPerDay;
        --days;
    }
    TemporalValue out = *this;
    CivilFromDays(days, out.year_, out.month_, out.day_);
    out.ticks_ = rest;
    return out;
}

std::string TemporalValue::Format(std::optional<int64_t> days, std::optional<int64_t> ticks,
                                  std::optional<int> offset, int fractionDigits) {
    std::string out;
    char buf[48];
    if (days) {
        int y, m, d;
        CivilFromDays(*days + DaysFromCivil(1, 1, 1), y, m, d);
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        out += buf;
    }
    if (ticks) {
        int64_t seconds = *ticks / 10000000, fraction = *ticks % 10000000;
        std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", out.empty() ? "" : " ",
                      static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
        out += buf;
        if (fractionDigits > 0) {
            std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(fraction));
            out.append(buf, static_cast<size_t>(1 + fractionDigits));
        }
    }
    if (offset) {
        int o = *offset < 0 ? -*offset : *offset;
        std::snprintf(buf, sizeof buf, " %c%02d:%02d", *offset < 0 ? '-' : '+', o / 60, o % 60);
        out += buf;
    }
    return out;
}

std::string TemporalValue::NowText(bool utc, int fractionDigits) {
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    if (utc) gmtime_r(&secs, &tm);
    else localtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06lld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(micros % 1000000));
    std::string s(buf);
    s.resize(20 + static_cast<size_t>(fractionDigits));
    return s;
}

}  // namespace stilbrook::tds
