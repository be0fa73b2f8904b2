#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>

#include <QPlainTextEdit>

#include "gui/GuiLogon.h"
#include "wizard/ConvertWizard.h"
#include "ui/wizard/WizardDlg.h"
#include "session/SessionManager.h"
#include "support/FakePrompts.h"

namespace stilbrook::test {

/// Both test servers with the demo shop, serving every test of a suite,
/// and the application logged on to them.
class GuiFixture : public ::testing::Test {
protected:
    static constexpr const char* kMongoDatabase = GuiLogon::kMongoDatabase;

    static void SetUpTestSuite() { servers_ = E2eServers::WithDemoShop("Gui-Test-1"); }
    static void TearDownTestSuite() { servers_.reset(); }

    /// Chooses the item as a user would pick it from the list.
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text, Qt::MatchExactly);
        ASSERT_GE(index, 0) << text.toStdString() << " is not listed in " << combo->objectName().toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void Click(QWidget* page, const char* button) {
        auto* found = page->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->isEnabled()) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    /// Makes a wizard of the kind on `manager` and shows its first page unless told not to.
    template <class TWizard>
    TWizard& NewWizard(const std::string& convertType, TSessionManager& manager, bool show = true) {
        wizard_.reset();
        auto wizard = std::make_unique<TWizard>(TConvertTypeOptions(convertType), manager);
        TWizard& made = *wizard;
        wizard->Create();
        if (show) wizard->Show();
        wizard_ = std::move(wizard);
        return made;
    }
    TWizardDlg* Page(std::size_t index) const { return dynamic_cast<TWizardDlg*>(&wizard_->Pages()[index]); }
    /// Where the wizard has the page whose form is `formName`
    /// ("TSimpleSummaryDlg"): a test finds a page by what it is, not by
    /// the pages before it. Raises when the wizard has none.
    std::size_t PageOf(const char* formName) const {
        for (std::size_t i = 0; i < wizard_->Pages().Size(); ++i) {
            if (Page(i) != nullptr && Page(i)->objectName() == QLatin1String(formName)) return i;
        }
        throw std::runtime_error(std::string("The wizard has no page ") + formName + ".");
    }
    /// Whether the wizard has a page whose form is `formName`.
    bool HasPage(const char* formName) const {
        for (std::size_t i = 0; i < wizard_->Pages().Size(); ++i) {
            if (Page(i) != nullptr && Page(i)->objectName() == QLatin1String(formName)) return true;
        }
        return false;
    }
    /// The summary and convert pages, which every wizard has.
    std::size_t SummaryPage() const { return PageOf("TSimpleSummaryDlg"); }
    std::size_t ConvertPage() const { return HasPage("TOutputAllDlg") ? PageOf("TOutputAllDlg") : PageOf("TOutputDlg"); }
    /// Next on the embedded tables page, which stands after the target page
    /// (and the map) of a wizard of tables: with nothing embedded it goes on
    /// to the summary, asking nothing.
    void PassEmbedPage() {
        const std::size_t embed = PageOf("TEmbedDlg");
        ASSERT_TRUE(Page(embed)->isVisible()) << "the embedded tables page comes next";
        Click(Page(embed), "btnNext");
        ASSERT_FALSE(Page(embed)->isVisible()) << "Next on the embedded tables page moves on";
        ASSERT_TRUE(Page(SummaryPage())->isVisible());
    }
    /// The control of that name on a page of the wizard.
    template <class T>
    T* On(std::size_t page, const char* name) const {
        T* found = Page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    /// The report of the convert page.
    std::string Output(std::size_t page) const {
        return On<QPlainTextEdit>(page, "memOutput")->toPlainText().toStdString();
    }

    static std::unique_ptr<E2eServers> servers_;
    GuiLogon logon_{*servers_};
    FakePrompts prompts_;
    TSessionManager manager_{prompts_};
    std::unique_ptr<TConvertWizard> wizard_;
};

inline std::unique_ptr<E2eServers> GuiFixture::servers_;

}  // namespace stilbrook::test
