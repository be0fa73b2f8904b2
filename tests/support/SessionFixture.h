#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/CustomersSession.h"
#include "support/FakeServers.h"
#include "mongo/MongoGlobalStore.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/PellucorSessionObjectFactory.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "sqlserver/DBGlobalStore.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook::test {

/// A session factory over in-memory servers, published in the process-wide
/// stores as the application does, in a private home folder.
class SessionFixture : public ::testing::Test {
protected:
    SessionFixture()
        : dbFactory_(database_),
          dbConvertFactory_(database_),
          mongoFactory_(target_),
          mongoConvertFactory_(target_) {
        database_.BadFileFolder = dirs_.Home();
        dbConvertFactory_.SetConnection(&dbFactory_.Connection());
        database_.AddTable("dbo", "customers", {"id", "name", "city"});
        database_.AddTable("dbo", "orders", {"id", "customer", "total"});
        database_.AddTable("dbo", "Order Details", {"order", "product"});
        database_.AddTable("sales", "regions", {"code", "label"});
        target_.Collections["customers"] = {"_id", "id", "name", "city"};
        TDBGlobalStore::DBObjectFactory().Set(&dbFactory_);
        TMongoGlobalStore::MongoObjectFactory().Set(&mongoFactory_);
        factory_ = std::make_unique<TPellucorSessionObjectFactory>();
        factory_->SetServices(TSessionServices(&dbFactory_, &dbConvertFactory_, &mongoFactory_, &mongoConvertFactory_));
        TConvertGlobalStore::SessionObjectFactory().Set(factory_.get());
    }

    ~SessionFixture() override {
        TConvertGlobalStore::SessionObjectFactory().Set(nullptr);
        TDBGlobalStore::DBObjectFactory().Set(nullptr);
        TMongoGlobalStore::MongoObjectFactory().Set(nullptr);
    }

    std::string File(const std::string& name) const { return dirs_.File(name); }

    /// A new table-to-collection session of dbo.customers, every column
    /// selected, into the collection "customers".
    std::unique_ptr<TConvertSession> CustomersToCollection() { return CustomersToCollectionSession(*factory_); }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    /// The key names of a section, in file order.
    static std::vector<std::string> KeysOf(const std::string& path, const std::string& section);

    IsolatedUserDirs dirs_;
    FakeDatabase database_;
    FakeTarget target_;
    FakeDBObjectFactory dbFactory_;
    FakeDBConvertObjectFactory dbConvertFactory_;
    FakeMongoObjectFactory mongoFactory_;
    FakeMongoConvertObjectFactory mongoConvertFactory_;
    std::unique_ptr<TPellucorSessionObjectFactory> factory_;
};

inline std::vector<std::string> SessionFixture::KeysOf(const std::string& path,
                                                       const std::string& section) {
    std::vector<std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        auto equals = line.find('=');
        if (inSection && equals != std::string::npos) keys.push_back(line.substr(0, equals));
    }
    return keys;
}

}  // namespace stilbrook::test
