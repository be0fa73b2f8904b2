#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "base/ParamList.h"
#include "e2e/E2eServers.h"
#include "engine/DBConvertGlobalStore.h"
#include "engine/DBConvertObjectFactory.h"
#include "engine/MongoConvertGlobalStore.h"
#include "engine/MongoConvertObjectFactory.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoLogon.h"
#include "mongo/MongoObjectFactory.h"
#include "parsing/ParsingRegistration.h"
#include "session/ConvertGlobalStore.h"
#include "session/PellucorSessionObjectFactory.h"
#include "session/SessionManager.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/SSHConnection.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/FakePrompts.h"
#include "support/IsolatedUserDirs.h"
#include "wizard/forms/WizardPageRegistration.h"

namespace stilbrook::test {

/// Both test servers with the demo shop, and the application's object
/// factories logged on to them and published as the application does. The
/// servers serve every test of a suite.
class GuiFixture : public ::testing::Test {
protected:
    static constexpr const char* kMongoDatabase = "shop";

    static void SetUpTestSuite() { servers_ = E2eServers::WithDemoShop("Gui-Test-1"); }
    static void TearDownTestSuite() { servers_.reset(); }

    GuiFixture() {
        RegisterParsingClasses();
        RegisterWizardPages();
        auto database = std::make_unique<TUniDBObjectFactory>("MsSql", std::make_unique<TSSHConnection>());
        dbConvert_.SetConnection(&database->Connection());
        mongoConvert_.SetConnection(&mongo_.Connection());
        TParamList params(servers_->LogonParams("DemoShop", kMongoDatabase));
        if (!database->Logon().LogonFromParams(params)) ADD_FAILURE() << "no logon to SQL Server";
        if (!mongo_.Logon().LogonFromParams(params)) ADD_FAILURE() << "no logon to MongoDB";
        database_ = std::move(database);
        TDBGlobalStore::DBObjectFactory().Set(database_.get());
        TDBConvertGlobalStore::DBConvertObjectFactory().Set(&dbConvert_);
        TMongoGlobalStore::MongoObjectFactory().Set(&mongo_);
        TMongoConvertGlobalStore::MongoConvertObjectFactory().Set(&mongoConvert_);
        TConvertGlobalStore::SessionObjectFactory().Set(&factory_);
    }

    ~GuiFixture() override {
        TConvertGlobalStore::SessionObjectFactory().Set(nullptr);
        TDBGlobalStore::DBObjectFactory().Set(nullptr);
        TDBConvertGlobalStore::DBConvertObjectFactory().Set(nullptr);
        TMongoGlobalStore::MongoObjectFactory().Set(nullptr);
        TMongoConvertGlobalStore::MongoConvertObjectFactory().Set(nullptr);
    }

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

    static std::unique_ptr<E2eServers> servers_;
    IsolatedUserDirs dirs_;
    TDBConvertObjectFactory dbConvert_;
    TMongoObjectFactory mongo_;
    TMongoConvertObjectFactory mongoConvert_;
    std::unique_ptr<TUniDBObjectFactory> database_;
    TPellucorSessionObjectFactory factory_;
    FakePrompts prompts_;
    TSessionManager manager_{prompts_};
};

inline std::unique_ptr<E2eServers> GuiFixture::servers_;

}  // namespace stilbrook::test
