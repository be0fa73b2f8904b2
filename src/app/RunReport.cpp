#include "app/RunReport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

/// "2027-01-04T21:30:05.123Z".
std::string UtcText(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string Number(double value) {
    if (!std::isfinite(value)) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string OrNull(const std::string& text) { return text.empty() ? "null" : Quoted(text); }

std::string ContentJson(const std::optional<TContentOutcome>& content) {
    if (!content) return "null";
    const TContentOutcome& c = *content;
    if (!c.Compared) return "{\"compared\": false, \"reason\": " + Quoted(c.Line) + "}";
    return std::string("{\"compared\": true, \"byKey\": ") + (c.ByKey ? "true" : "false") +
           ", \"same\": " + (c.Same ? "true" : "false") + ", \"sourceRows\": " + std::to_string(c.SourceRows) +
           ", \"documents\": " + std::to_string(c.Documents) + ", \"equal\": " + std::to_string(c.Equal) +
           ", \"missing\": " + std::to_string(c.Missing) + ", \"extra\": " + std::to_string(c.Extra) +
           ", \"different\": " + std::to_string(c.Different) + "}";
}

std::string ItemJson(const TItemReport& item) {
    const TItemCounts& c = item.Counts;
    std::string json = "{\"source\": " + Quoted(item.Source) + ", \"target\": " + Quoted(item.Target) +
                       ", \"loadType\": " + OrNull(item.LoadType) + ", \"status\": " + Quoted(item.Status) +
                       ", \"rows\": {\"read\": " + std::to_string(c.Read) +
                       ", \"written\": " + std::to_string(c.Written);
    if (c.Merged) {
        json += ", \"inserted\": " + std::to_string(c.Inserted) + ", \"updated\": " + std::to_string(c.Updated) +
                ", \"unchanged\": " + std::to_string(c.Unchanged);
    }
    json += ", \"deleted\": " + (c.Deleted >= 0 ? std::to_string(c.Deleted) : std::string("null")) +
            ", \"rejected\": " + std::to_string(c.Rejected) + ", \"skipped\": " + std::to_string(c.Skipped) +
            ", \"balanced\": " + (c.Balanced() ? "true" : "false") + "}";
    json += ", \"rejectedFile\": " + OrNull(item.RejectedFile) + ", \"seconds\": " + Number(item.Seconds) +
            ", \"rowsPerSecond\": " + Number(item.Seconds > 0 ? static_cast<double>(c.Read) / item.Seconds : 0) +
            ", \"checks\": [";
    for (std::size_t i = 0; i < item.Checks.size(); ++i) json += (i > 0 ? ", " : "") + Quoted(item.Checks[i]);
    json += "], \"content\": " + ContentJson(item.Content) + ", \"error\": " + OrNull(item.Error) + "}";
    return json;
}

}  // namespace

std::string TRunReport::Json() const {
    double seconds = std::chrono::duration<double>(Ended - Started).count();
    std::string json = "{\n  \"version\": " + std::to_string(kVersion) + ",\n  \"session\": " + OrNull(SessionFile) +
                       ",\n  \"started\": " + Quoted(UtcText(Started)) + ",\n  \"ended\": " +
                       Quoted(UtcText(Ended)) + ",\n  \"seconds\": " + Number(seconds) +
                       ",\n  \"exitStatus\": " + std::to_string(ExitStatus) + ",\n  \"stoppedBy\": " +
                       OrNull(StoppedBy) + ",\n  \"error\": " + OrNull(Error) + ",\n  \"items\": [";
    for (std::size_t i = 0; i < Items.size(); ++i) json += (i > 0 ? ",\n    " : "\n    ") + ItemJson(Items[i]);
    return json + (Items.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void TRunReport::WriteTo(const std::string& path) const {
    std::filesystem::path target(path);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string temporary = folder + "/." + target.filename().string() + ".XXXXXX";
    auto fail = [&](const std::string& what) {
        return EStilbrook("Cannot write the run report \"" + path + "\": " + what);
    };
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw fail(std::strerror(errno));
    std::string text = Json();
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    int error = errno;
    written = written && ::fsync(fd) == 0;
    if (!written) error = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) error = errno;
        ::unlink(temporary.c_str());
        throw fail(std::strerror(error));
    }
}

}  // namespace stilbrook
