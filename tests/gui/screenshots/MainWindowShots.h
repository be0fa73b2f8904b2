#pragma once

#include <QString>

#include <string>

namespace stilbrook {

namespace test {
class E2eServers;
}

/// The main window logged on to the demo servers, its logon dialog, the
/// start dialog and Database Information, saved into `folder`.
void MainWindowShots(const QString& folder, const test::E2eServers& servers, const std::string& sqlPassword);

}  // namespace stilbrook
