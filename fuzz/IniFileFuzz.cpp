// Reads arbitrary bytes as a session or settings file: every section and key
// is read back, one value is written, and the file is saved and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/IniDocument.h"
#include "platform/IniFile.h"

using namespace stilbrook;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "INI invariant broken: %s\n", what);
        std::abort();
    }
}

// One file per fuzzing process, removed after each input. Saving syncs the
// file to disk, so a memory file system is preferred when there is one.
const std::string& ScratchFile() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : dir && *dir ? dir : "/tmp";
        return folder + "/stilbrook-fuzz-ini-" + std::to_string(::getpid()) + ".ini";
    }();
    return path;
}

void ReadEverything(const TIniFile& ini) {
    for (const std::string& section : ini.ReadSections()) {
        Require(ini.SectionExists(section), "a listed section exists");
        for (const std::string& key : ini.ReadSection(section)) {
            Require(ini.ValueExists(section, key), "a listed key exists");
            (void)ini.ReadString(section, key, "");
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadBool(section, key, false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The document keeps every byte of a text it did not change.
    TIniDocument document(text);
    Require(document.Text() == text, "an unchanged document gives its text back");
    for (const std::string& section : document.SectionNames()) {
        for (const std::string& key : document.KeyNames(section)) {
            Require(document.Value(section, key).has_value(), "a listed key has a value");
        }
    }

    try {
        WriteWholeFile(ScratchFile(), std::string(text));
        {
            TIniFile ini(ScratchFile());
            ReadEverything(ini);
            const auto sections = ini.ReadSections();
            const std::string section = sections.empty() ? "Convert" : sections.front();
            ini.WriteString(section, "Fuzz Key", " value ");
            ini.WriteInteger("Numbers", "n", -42);
            Require(ini.ReadInteger("Numbers", "n", 0) == -42, "a written integer reads back");
            if (sections.size() > 1) ini.EraseSection(sections.back());
            ini.DeleteKey(section, "Fuzz Key");
            ini.UpdateFile();
        }
        TIniFile again(ScratchFile());
        ReadEverything(again);
        Require(again.ReadInteger("Numbers", "n", 0) == -42, "a saved integer reads back");
    } catch (const EInOutError&) {
        // The scratch folder is not writable: nothing to learn from this input.
    }
    std::remove(ScratchFile().c_str());
    return 0;
}
