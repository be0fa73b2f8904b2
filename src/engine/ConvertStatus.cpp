/*
 * Resets and times an item's status; counters, texts and clock are set before the event fires, so
 * its listener reads current values.
 */
#include "engine/ConvertStatus.h"

#include <chrono>

namespace stilbrook {

double TConvertStatus::NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TConvertStatus::Start() {
    Converted = 0;
    Errors = 0;
    LimitText.clear();
    LastError.clear();
    StartTime = NowMs();
    Fire(OnStart);
}

void TConvertStatus::Finish() {
    EndTime = NowMs();
    Fire(OnEnd);
}

}  // namespace stilbrook
