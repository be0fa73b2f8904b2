#pragma once

#include <memory>
#include <string>

#include "platform/Object.h"
#include "session/SessionServices.h"

namespace stilbrook {

class TIniFile;
class TConvertTypeOptions;

/// Base of every option model of a conversion session: a model saves itself
/// to and loads itself from a section of the session file, compares itself
/// with another instance of its class, re-reads what it depends on from the
/// servers (`Refresh`) and describes itself for the log.
class TDataConvertModel : public TObject {
public:
    /// Writes the model's keys into `ini` (the caller writes the file).
    virtual void SaveTo(TIniFile& ini, const std::string& section) = 0;
    /// Reads the model's keys, with their defaults and legacy fallbacks.
    virtual void LoadFrom(const TIniFile& ini, const std::string& section) = 0;
    virtual bool Equals(const TDataConvertModel& other) const = 0;
    /// Called after every load; models that depend on the servers re-read them.
    virtual void Refresh() {}
    virtual std::string GetDescription() const;

    /// Saves into the file, keeping every key and section the model does not write.
    void SaveToFile(const std::string& fileName, const std::string& section);
    /// Loads from the file (expanded to an absolute path first).
    void LoadFromFile(const std::string& fileName, const std::string& section);

    /// The section of an existing session file: "Load", "Unload", "Import",
    /// "Export" or "Convert", for the first of "[load]", "[unload]", ... found
    /// in the lowercased text (tested in that order); empty when none.
    static std::string DetectSessionSection(const std::string& fileName);
    /// The convert type stored in a session file; nothing unless both its
    /// source and destination types are known.
    static std::unique_ptr<TConvertTypeOptions> ReadConvertTypeFromFile(const std::string& fileName);

    /// The servers the model works against; the session object factory sets
    /// them on every model it creates.
    virtual void SetServices(const TSessionServices& services) { services_ = services; }
    const TSessionServices& Services() const { return services_; }

private:
    TSessionServices services_;
};

}  // namespace stilbrook
