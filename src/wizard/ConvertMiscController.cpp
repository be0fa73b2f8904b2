#include "wizard/ConvertMiscController.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/UserFolders.h"
#include "session/ConvertMiscOptions.h"
#include "wizard/ConvertMiscUIPackage.h"

namespace stilbrook {

void TConvertMiscController::CreateView() {
    TConvertMiscUIPackage& package = MiscPackage();
    package.LogFile->SetReadOnly(true);
    package.LogFile->OnChange = [this] { CheckLogFile(); };
    package.LogFile->SetText(DefaultLogFile());
}

std::string TConvertMiscController::DefaultLogFile() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return ProductDataFolder("Stilbrook") + day + ".log";
}

void TConvertMiscController::SaveOptions() {
    auto& options = OptionsAs<TConvertMiscOptions>("TConvertMiscOptions");
    options.ErrorsToAllow = MiscPackage().ErrorsToAllow->Value();
    options.LogFile = MiscPackage().LogFile->Text();
}

void TConvertMiscController::LoadOptions() {
    auto& options = OptionsAs<TConvertMiscOptions>("TConvertMiscOptions");
    MiscPackage().ErrorsToAllow->SetValue(options.ErrorsToAllow);
    MiscPackage().LogFile->SetText(options.LogFile);
}

TConvertMiscUIPackage& TConvertMiscController::MiscPackage() const {
    return PackageAs<TConvertMiscUIPackage>("TConvertMiscUIPackage");
}

void TConvertMiscController::CheckLogFile() {
    const std::string name = MiscPackage().LogFile->Text();
    if (name.empty()) return;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    const std::string reason = std::strerror(errno);
    MiscPackage().Form()->ShowMessage("Can not create log file \"" + name + "\": " + reason +
                                      ", please select another file.");
    MiscPackage().LogFile->SetText("");
}

}  // namespace stilbrook
