#pragma once

#include <memory>
#include <string>

#include "session/RecentList.h"
#include "session/SessionFileSetting.h"

namespace stilbrook {

/// The part of a session that knows its file: the kind's file facts, the file
/// name once saved or loaded, and the kind's recent-files list.
class TTaskSession {
public:
    static constexpr const char* kSettingsKey = "Software\\Veltrane\\Stilbrook";

    explicit TTaskSession(const TSessionFileSetting& setting);
    virtual ~TTaskSession() = default;

    /// Remembers the name, keeps the previous file as name + ".bak" and adds
    /// the name to the recent list.
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromFile(const std::string& fileName);
    virtual bool Equals(const TTaskSession& other) const = 0;
    virtual void SaveModels(const std::string& fileName) = 0;
    virtual bool IsBlank() const = 0;
    virtual std::unique_ptr<TTaskSession> NewOfSameKind() const = 0;
    virtual std::string GetDescription() const = 0;

    const std::string& FileFilter() const { return setting_.FileFilter; }
    const std::string& FileExtension() const { return setting_.FileExtension; }
    const std::string& SectionName() const { return setting_.SectionName; }
    const std::string& FileName() const { return fileName_; }
    TRecentList& RecentFiles() { return recentFiles_; }

    /// True when unsaved, or when it differs from what its file holds now.
    static bool IsChanged(const TTaskSession& session);
    /// The file name when set, else the description.
    static std::string GetCaption(const TTaskSession& session);

protected:
    /// The section the models use: the kind's, or "Convert" when it has none.
    std::string EffectiveSection() const;

private:
    TSessionFileSetting setting_;
    std::string fileName_;
    TRecentList recentFiles_;
};

}  // namespace stilbrook
