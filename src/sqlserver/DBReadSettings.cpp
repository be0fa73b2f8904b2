#include "sqlserver/DBReadSettings.h"

namespace stilbrook {

namespace {

bool& IsoDateTimeText() {
    static bool use = false;
    return use;
}

}  // namespace

bool TDBReadSettings::UseIsoDateTimeText() { return IsoDateTimeText(); }

void TDBReadSettings::SetUseIsoDateTimeText(bool use) { IsoDateTimeText() = use; }

}  // namespace stilbrook
