// A table holding one long nvarchar(max) value, as the windows show it:
// the SQL window's select, a click on the value's cell (the text viewer),
// ten of the viewer's pages, View Data on the table and the table wizard's
// source preview. For each
// step: the longest time the window's thread went without serving its
// event loop (the largest gap between ticks of a 5 ms timer), the step's
// wall time (a modal window's included, until it is closed some 0.6 s
// after it showed) and the process's resident high-water mark during the step,
// also as the rise over the resident memory the step started from (the
// windows of earlier steps keep their rows).
//
//   bench_large_value MEGABYTES
//
// Run by bench/large_value.sh, once per size. Starts both test servers on
// loopback with the demo shop, as the GUI tests do.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "gui/GuiLogon.h"
#include "session/SessionManager.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/UniConnection.h"
#include "support/FakePrompts.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/SqlForm.h"
#include "ui/query/ViewDataForm.h"
#include "wizard/1To1Wizard.h"
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

constexpr const char* kPassword = "Bench-Large-1";
constexpr int kTickMs = 5;
/// How long a step's window stays up, drawn, before the next step.
constexpr int kSettleMs = 600;

/// A figure of /proc/self/status in MB: "VmHWM" (the resident high-water
/// mark) or "VmRSS" (resident now).
double StatusMegabytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::atof(line.c_str() + name.size() + 1) / 1024.0;
    }
    return 0;
}

double PeakResidentMegabytes() { return StatusMegabytes("VmHWM"); }

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// The largest gap between ticks of a short timer: how long the window's
/// thread was busy at a stretch, nested event loops (modal windows) included.
class TBusyWatch {
public:
    TBusyWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
        clock_.start();
    }
    void Reset() {
        last_ = clock_.elapsed();
        longest_ = 0;
    }
    double LongestSeconds() const { return static_cast<double>(longest_) / 1000.0; }

private:
    void Tick() {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

/// Closes each modal window other than a wizard page once it has been up
/// (and drawn) for a while, as a user who looked at it would; before that,
/// turns as many pages of a text viewer as it is told, one every poll.
class TDialogCloser {
public:
    TDialogCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(50);
    }
    void TurnPages(int pages) { pageTurns_ = pages; }

private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->property("stilbrookPage").toBool()) {
            seen_ = nullptr;
            return;
        }
        if (dialog != seen_) {
            seen_ = dialog;
            since_.start();
            return;
        }
        auto* next = dialog->findChild<QToolButton*>(QStringLiteral("btnNextPage"));
        if (pageTurns_ > 0 && next != nullptr && next->isEnabled()) {
            --pageTurns_;
            next->click();
            since_.start();
            return;
        }
        if (since_.elapsed() >= kSettleMs) dialog->reject();
    }

    QTimer timer_;
    QDialog* seen_ = nullptr;
    QElapsedTimer since_;
    int pageTurns_ = 0;
};

/// Runs `action` from the event loop, then lets the window draw for a
/// while; prints the step's figures.
void Step(TBusyWatch& watch, const char* name, const std::function<void()>& action) {
    QApplication::processEvents();
    ResetPeakResident();
    const double before = StatusMegabytes("VmRSS");
    QEventLoop loop;
    QElapsedTimer wall;
    double actionSeconds = 0;
    QTimer::singleShot(0, [&] {
        watch.Reset();
        wall.start();
        action();
        actionSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
        QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    });
    loop.exec();
    const double peak = PeakResidentMegabytes();
    std::printf("  %-32s longest busy %6.3f s, step %6.3f s, peak resident %7.1f MB (%+7.1f MB over its start)\n",
                name, watch.LongestSeconds(), actionSeconds, peak, peak - before);
    std::fflush(stdout);
}

std::string FillSql(int megabytes) {
    // "lorem ipsum " is 12 bytes; hex(zeroblob(n)) has n "00" pairs. One
    // line of words, no line break: the hardest case for a text view.
    const long pairs = static_cast<long>(megabytes) * 1024 * 1024 / 12;
    return "create table dbo.big_note (id int primary key, body nvarchar(max));\n"
           "insert into dbo.big_note select 1, replace(hex(zeroblob(" +
           std::to_string(pairs) + ")), '00', 'lorem ipsum ');\n";
}

}  // namespace
}  // namespace stilbrook

int main(int argc, char** argv) {
    using namespace stilbrook;
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_large_value MEGABYTES\n");
        return 2;
    }
    const int megabytes = std::atoi(argv[1]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto servers = test::E2eServers::WithDemoShop(kPassword);
    servers->RunSql("DemoShop", FillSql(megabytes));
    test::GuiLogon logon(*servers);
    TUniConnection connection;
    connection.Server = "127.0.0.1";
    connection.Port = servers->Sql().Port();
    connection.Database = "DemoShop";
    connection.Username = "sa";
    connection.Password = kPassword;
    connection.Connect();
    TMsSqlDBHelper helper;

    std::printf("dbo.big_note: one nvarchar(max) value of %d MB; resident before %.1f MB\n", megabytes,
                PeakResidentMegabytes());
    TBusyWatch watch;
    TDialogCloser closer;
    TSqlForm form(connection, helper);
    form.resize(1280, 800);
    form.show();
    Step(watch, "SQL window: select", [&] {
        form.SetSql("select id, body from dbo.big_note");
        form.Run();
    });
    std::printf("  (the SQL window's status: \"%s\")\n", form.StatusText().toStdString().c_str());
    Step(watch, "SQL window: click, text viewer", [&] {
        auto* grid = form.findChild<TPanDBGrid*>(QStringLiteral("SqlGrid"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    });
    Step(watch, "text viewer: 10 pages on", [&] {
        closer.TurnPages(10);
        form.CellClicked(0, 1);
    });
    form.hide();
    Step(watch, "View Data", [] { TViewDataForm::ShowTable("dbo", "big_note"); });
    test::FakePrompts prompts;
    TSessionManager manager(prompts);
    T1To1Wizard wizard(TConvertTypeOptions("TableToMongoCollection"), manager);
    wizard.Create();
    wizard.Show();
    auto* page = dynamic_cast<TWizardDlg*>(&wizard.Pages()[0]);
    Step(watch, "wizard: source preview", [&] {
        auto* tables = page->findChild<QComboBox*>(QStringLiteral("cbbSourceTable"));
        const int index = tables->findText(QStringLiteral("big_note"));
        tables->setCurrentIndex(index);
        emit tables->activated(index);
    });
    const int previewRows = page->findChild<QTableWidget*>(QStringLiteral("grdData"))->rowCount();
    std::printf("  (the preview shows %d row(s))\n", previewRows);
    return previewRows == 1 ? 0 : 1;
}
