/*
 * Chooses where the crontab is kept anew at each call, so a changed environment variable takes
 * effect with the next object made.
 */
#include "app/Crontab.h"

#include <cstdlib>

#include "app/CrontabFile.h"
#include "app/UserCrontab.h"

namespace stilbrook {

std::unique_ptr<TCrontab> TCrontab::ForCurrentUser() {
    const char* file = std::getenv(kFileVariable);
    if (file != nullptr && *file != '\0') return std::make_unique<TCrontabFile>(file);
    return std::make_unique<TUserCrontab>();
}

}  // namespace stilbrook
