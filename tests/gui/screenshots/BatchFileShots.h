#pragma once

#include <QString>

namespace stilbrook {

namespace test {
class E2eServers;
}

/// "Create Batch File" preset with a demo session and logged on to the demo
/// servers, the Scheduled Tasks window over a crontab file of its own with
/// a few tasks, and its New Task dialog, saved into `folder`.
void BatchFileShots(const QString& folder, const test::E2eServers& servers);

}  // namespace stilbrook
