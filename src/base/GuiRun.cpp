/*
 * Keeps one process-wide flag, atomic so that threads may read it while another sets it.
 */
#include "base/GuiRun.h"

#include <atomic>

namespace stilbrook {

namespace {

std::atomic<bool>& GuiRunFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

bool IsGuiRun() { return GuiRunFlag().load(); }

void SetGuiRun(bool on) { GuiRunFlag().store(on); }

}  // namespace stilbrook
