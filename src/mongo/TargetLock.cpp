#include "mongo/TargetLock.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/ExclusiveFileLock.h"
#include "platform/Sha256.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"

namespace stilbrook {

std::string TLoadTarget::Describe() const {
    return "Collection \"" + Database + "." + Collection + "\" on " + Server + (Share.empty() ? "" : " (" + Share + ")");
}

std::string TLoadTarget::LeaseId() const { return Share.empty() ? Collection : Collection + " [" + Share + "]"; }

bool TLoadTarget::SameAs(const TLoadTarget& other) const { return Key() == other.Key(); }

std::string TLoadTarget::Key() const {
    std::string key = (Identity.empty() ? LowerCase(Server) : Identity) + '\0' + Database + '\0' + Collection;
    return Share.empty() ? key : key + '\0' + Share;
}

std::string TTargetLock::PathOf(const TLoadTarget& target) {
    std::string folder = ProductDataFolder("Stilbrook") + "locks/";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Hashed, because the names of a target may be longer together than a
    // file name may be, and may hold any character.
    return folder + Sha256Hex(target.Key()) + ".lock";
}

TTargetLock::TTargetLock(TLoadTarget target) : target_(std::move(target)) {
    std::string path = PathOf(target_);
    lock_ = TExclusiveFileLock::TryTake(path, target_.Describe());
    if (!lock_) {
        long holder = TExclusiveFileLock::Holder(path);
        throw ETargetBusy(target_.Describe() + " is being loaded by another run (process " +
                          (holder > 0 ? std::to_string(holder) : std::string("unknown")) + ")");
    }
    TLog::GetLogger().Debug("Locked " + target_.Describe() + " (" + path + ")");
}

TTargetLock::~TTargetLock() = default;

}  // namespace stilbrook
