/*
 * Keeps the progress step cap in one function-local static, 1000 until the setter replaces it.
 */
#include "engine/ConvertSettings.h"

namespace stilbrook {

namespace {

int& StepCap() {
    static int cap = 1000;
    return cap;
}

}  // namespace

int TConvertSettings::ProgressStepCap() { return StepCap(); }

void TConvertSettings::SetProgressStepCap(int cap) { StepCap() = cap; }

}  // namespace stilbrook
