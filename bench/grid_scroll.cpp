// The SQL window's grid on a large select: how long until its first rows
// show, and the process's resident memory while the user scrolls to the
// end, one screen-long jump at a time (every jump past the rows read makes
// the grid read its next block).
//
//   bench_grid_scroll PORT PASSWORD TABLE ROWS
//
// Run by bench/grid_scroll.sh, which makes the table and starts
// tds-test-server on loopback. Prints one line per tenth of the rows.
#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/SqlServerRegistration.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "ui/query/SqlForm.h"
#include "ui/query/QueryResultModel.h"

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_grid_scroll PORT PASSWORD TABLE ROWS\n");
        return 2;
    }
    QApplication app(argc, argv);
    stilbrook::RegisterSqlServerClasses();
    stilbrook::TUniConnection connection;
    connection.Server = "127.0.0.1";
    connection.Port = std::atoi(argv[1]);
    connection.Database = "Bench";
    connection.Username = "sa";
    connection.Password = argv[2];
    connection.Connect();
    stilbrook::TMsSqlDBHelper helper;
    const long rows = std::atol(argv[4]);

    std::printf("resident before the select: %.1f MB\n", ResidentMegabytes());
    auto start = std::chrono::steady_clock::now();
    stilbrook::TSqlForm form(connection, helper);
    form.resize(1280, 800);
    form.SetSql(std::string("select * from ") + argv[3]);
    form.show();
    form.Run();
    app.processEvents();
    auto* grid = form.findChild<QTableView*>();
    std::printf("first rows shown after %.3f s (%d rows read), resident %.1f MB\n", SecondsSince(start),
                form.Model()->rowCount(), ResidentMegabytes());

    start = std::chrono::steady_clock::now();
    double peak = 0;
    long nextReport = rows / 10;
    QScrollBar* bar = grid->verticalScrollBar();
    while (!form.Model()->AllFetched() || bar->value() < bar->maximum()) {
        bar->setValue(bar->maximum());
        app.processEvents();
        if (form.Model()->rowCount() >= nextReport) {
            double resident = ResidentMegabytes();
            if (resident > peak) peak = resident;
            std::printf("%9d rows scrolled, %6.1f s, resident %.1f MB\n", form.Model()->rowCount(), SecondsSince(start),
                        resident);
            std::fflush(stdout);
            nextReport += rows / 10;
        }
    }
    std::printf("all %d rows in %.1f s; status \"%s\"; peak resident while scrolling %.1f MB\n",
                form.Model()->rowCount(), SecondsSince(start), form.StatusText().toStdString().c_str(), peak);
    return form.Model()->rowCount() == rows ? 0 : 1;
}
