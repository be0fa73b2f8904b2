#include "session/TaskSession.h"

#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"

namespace stilbrook {

TTaskSession::TTaskSession(const TSessionFileSetting& setting)
    : setting_(setting), recentFiles_(std::string(kSettingsKey) + "\\" + setting.MruSubKey) {}

void TTaskSession::SaveToFile(const std::string& fileName) {
    fileName_ = fileName;
    std::error_code error;
    if (std::filesystem::exists(fileName, error)) {
        std::filesystem::copy_file(fileName, fileName + ".bak",
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            throw EInOutError("Cannot copy \"" + fileName + "\" to \"" + fileName +
                              ".bak\": " + error.message());
        }
    }
    recentFiles_.Activate();
    recentFiles_.Add(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
    fileName_ = fileName;
    recentFiles_.Add(fileName);
}

std::string TTaskSession::EffectiveSection() const {
    return setting_.SectionName.empty() ? "Convert" : setting_.SectionName;
}

bool TTaskSession::IsChanged(const TTaskSession& session) {
    if (session.FileName().empty()) return true;
    auto stored = session.NewOfSameKind();
    stored->LoadFromFile(session.FileName());
    return !session.Equals(*stored);
}

std::string TTaskSession::GetCaption(const TTaskSession& session) {
    return session.FileName().empty() ? session.GetDescription() : session.FileName();
}

}  // namespace stilbrook
