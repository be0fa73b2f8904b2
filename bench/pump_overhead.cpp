// What letting window events through costs a run on the convert page: the
// same table converted through the one-to-one wizard on the offscreen
// platform with the page's event pump and without it, best of RUNS each.
//   bench_pump_overhead [ROWS] [RUNS]
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>

#include "gui/GuiLogon.h"
#include "session/SessionManager.h"
#include "support/FakePrompts.h"
#include "wizard/1To1Wizard.h"
#include "wizard/ConvertPage.h"
#include "wizard/ConvertSessionExecuteController.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "ui/wizard/ConvertDlg.h"
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

struct TTimes {
    double Wall = 1e9;
    double Cpu = 1e9;
    /// Seconds spent inside the pump, and how many times it let events through.
    double InPump = 0;
    long Pumped = 0;
};

/// This process's CPU seconds: the client's own work, whatever the servers
/// (other processes) do meanwhile.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Wall and CPU seconds of one run of dbo.big into a fresh collection.
TTimes TimedRun(bool pump, int run) {
    test::FakePrompts prompts;
    TSessionManager manager(prompts);
    T1To1Wizard wizard(TConvertTypeOptions("TableToMongoCollection"), manager);
    wizard.Create();
    wizard.Show();
    auto page = [&](std::size_t i) { return dynamic_cast<TWizardDlg*>(&wizard.Pages()[i]); };
    auto* tables = page(0)->findChild<QComboBox*>(QStringLiteral("cbbSourceTable"));
    const int index = tables->findText(QStringLiteral("big"));
    tables->setCurrentIndex(index);
    emit tables->activated(index);
    QTest::mouseClick(page(0)->findChild<QPushButton*>(QStringLiteral("btnNext")), Qt::LeftButton);
    auto* collection = page(1)->findChild<QComboBox*>(QStringLiteral("cbbDestCollection"));
    collection->setEditText(QStringLiteral("big_%1_%2").arg(pump ? "pump" : "plain").arg(run));
    emit collection->activated(-1);
    QTest::mouseClick(page(1)->findChild<QPushButton*>(QStringLiteral("btnNext")), Qt::LeftButton);
    TTimes times;
    if (!pump) wizard.Configuration().Execute().SetPump({});
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = CpuSeconds();
    QTest::mouseClick(page(2)->findChild<QPushButton*>(QStringLiteral("btnNext")), Qt::LeftButton);
    times.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    times.Cpu = CpuSeconds() - cpuStarted;
    // The page counts the time its pump spent letting events through.
    auto* convertPage = dynamic_cast<TConvertDlg*>(page(3));
    times.InPump = convertPage->PumpSeconds();
    times.Pumped = static_cast<long>(convertPage->PumpCount());
    return times;
}

}  // namespace
}  // namespace stilbrook

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto servers = stilbrook::test::E2eServers::WithDemoShop("Bench-Pump-1");
    servers->RunSql("DemoShop", std::string(stilbrook::test::kDigitsSql) + "GO\n" +
                                    stilbrook::test::BigTableSql("big", rows));
    stilbrook::test::GuiLogon logon(*servers);
    stilbrook::TTimes best[2];
    for (int run = 0; run < runs; ++run) {
        for (int pump = 0; pump < 2; ++pump) {
            const stilbrook::TTimes times = stilbrook::TimedRun(pump == 1, run);
            best[pump].Wall = std::min(best[pump].Wall, times.Wall);
            best[pump].Cpu = std::min(best[pump].Cpu, times.Cpu);
            if (pump == 1) {
                std::printf("  run %d with pump: wall %.3f s, %.3f s inside the pump (%.2f%%), %ld times events went through\n",
                            run + 1, times.Wall, times.InPump, times.InPump / times.Wall * 100, times.Pumped);
            }
        }
    }
    std::printf("rows %d, best of %d runs\n", rows, runs);
    std::printf("  without pump: wall %.3f s, client CPU %.3f s\n", best[0].Wall, best[0].Cpu);
    std::printf("  with pump:    wall %.3f s, client CPU %.3f s\n", best[1].Wall, best[1].Cpu);
    std::printf("  overhead:     wall %+.1f%%, client CPU %+.1f%%\n", (best[1].Wall / best[0].Wall - 1) * 100,
                (best[1].Cpu / best[0].Cpu - 1) * 100);
    return 0;
}
