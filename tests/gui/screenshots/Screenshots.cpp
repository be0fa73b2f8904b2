// Renders every wizard page with the demo data, as a user sees it, into
// PNG files: stilbrook_screenshots <folder>. scripts/screenshots.sh runs it.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "gui/GuiLogon.h"
#include "session/SessionManager.h"
#include "support/FakePrompts.h"
#include "wizard/1To1Wizard.h"
#include "wizard/forms/WizardDlg.h"

namespace stilbrook {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

/// One wizard on the demo data, driven page by page; each page is saved as
/// "<prefix>-<n>-<step>.png" while it is shown.
class WizardShots {
public:
    WizardShots(const std::string& convertType, QString folder, QString prefix)
        : manager_(prompts_), folder_(std::move(folder)), prefix_(std::move(prefix)) {
        wizard_ = std::make_unique<T1To1Wizard>(TConvertTypeOptions(convertType), manager_);
        wizard_->Create();
        wizard_->Show();
    }

    QWidget* Page(std::size_t index) const { return dynamic_cast<TWizardDlg*>(&wizard_->Pages()[index]); }
    template <class T>
    T* On(std::size_t page, const char* name) const {
        return Page(page)->findChild<T*>(QString::fromLatin1(name));
    }
    void Choose(std::size_t page, const char* combo, const QString& text) const {
        QComboBox* box = On<QComboBox>(page, combo);
        const int index = box->findText(text, Qt::MatchExactly);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void Click(std::size_t page, const char* button) const {
        QTest::mouseClick(On<QPushButton>(page, button), Qt::LeftButton);
    }
    void Shoot(std::size_t page, const QString& step) const {
        QWidget* shown = Page(page);
        shown->resize(kWidth, kHeight);
        QApplication::processEvents();
        const QString file = folder_ + "/" + prefix_ + "-" + QString::number(page + 1) + "-" + step + ".png";
        if (!shown->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::printf("%s\n", qPrintable(file));
    }

private:
    test::FakePrompts prompts_;
    TSessionManager manager_;
    std::unique_ptr<T1To1Wizard> wizard_;
    QString folder_;
    QString prefix_;
};

void TableWizard(const QString& folder) {
    WizardShots shots("TableToMongoCollection", folder, "table");
    shots.Choose(0, "cbbSourceTable", "customers");
    shots.Shoot(0, "source");
    shots.Click(0, "btnNext");
    shots.Shoot(1, "target");
    shots.Click(1, "btnNext");
    shots.Shoot(2, "summary");
    shots.Click(2, "btnNext");
    shots.Shoot(3, "convert");
}

void QueryWizard(const QString& folder) {
    WizardShots shots("QueryToMongoCollection", folder, "query");
    shots.On<QsciScintilla>(0, "edtSql")->setText(
        "select o.order_id, o.order_date, c.first_name, c.last_name, o.total\n"
        "from dbo.orders o\n"
        "join dbo.customers c on c.customer_id = o.customer_id\n"
        "where o.status = 'shipped'");
    shots.Click(0, "btnGetFields");
    shots.Shoot(0, "source");
    shots.Click(0, "btnNext");
    shots.Shoot(1, "target");
    shots.Click(1, "btnNext");
    shots.Shoot(2, "summary");
    shots.Click(2, "btnNext");
    shots.Shoot(3, "convert");
}

}  // namespace
}  // namespace stilbrook

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stilbrook_screenshots <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    try {
        auto servers = stilbrook::test::E2eServers::WithDemoShop("Shots-Demo-1");
        stilbrook::test::GuiLogon logon(*servers);
        stilbrook::TableWizard(folder);
        stilbrook::QueryWizard(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stilbrook_screenshots: %s\n", error.what());
        return 1;
    }
    return 0;
}
