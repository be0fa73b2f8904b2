#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/ConfigSettings.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/LogConvertOutputer.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/SchemaChoiceOptions.h"
#include "session/SourceItemsOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "support/SessionFixture.h"

namespace stilbrook::test {

/// Sessions over the in-memory servers, run by the real executor with a
/// log outputer writing to a file of the test's home.
class EngineFixture : public SessionFixture {
protected:
    EngineFixture() { outputer_.SetLogFile(File("run.log")); }
    ~EngineFixture() override { TConfigSettings::SetCurrent(TConfigSettings()); }

    /// A table of `rows` rows with the columns key, name, note; row r has key
    /// "k<r>".
    FakeTable& NumberedTable(const std::string& name, int rows) {
        FakeTable& table = database_.AddTable("dbo", name, {"key", "name", "note"}, 0);
        for (int r = 1; r <= rows; ++r) {
            table.Rows.push_back({"k" + std::to_string(r), "name " + std::to_string(r), "n"});
        }
        return table;
    }

    std::unique_ptr<TConvertSession> TableSession(const std::string& table,
                                                  const std::string& collection) {
        auto session = factory_->NewSession(TConvertTypeOptions("TableToMongoCollection"));
        auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSet().SourceOptions());
        source.SetSchema("dbo");
        source.SetItemName(table);
        auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions());
        dest.Collection = collection;
        dest.FieldNames = {"key", "name", "note"};
        return session;
    }

    std::unique_ptr<TConvertSession> ManyTablesSession(const std::string& convertType,
                                                       const std::vector<std::string>& tables) {
        auto session = factory_->NewSession(TConvertTypeOptions(convertType));
        auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(session->SourceSet());
        dynamic_cast<TSchemaChoiceOptions&>(sourceSet.Choice()).ItemsOptions().SelectedItems = tables;
        if (auto* map = dynamic_cast<TNToNItemMapOptions*>(&session->ItemMap())) {
            for (const auto& table : tables) map->Items.push_back({true, table, "To Be Created"});
        }
        return session;
    }

    bool Run(TConvertSession& session) {
        executor_.SetConvertRun(&session);
        executor_.SetConvertOutputer(&outputer_);
        return executor_.Execute();
    }

    /// The lines of the run log without their time stamps.
    std::vector<std::string> LogLines() const;

    TConvertSessionExecutor executor_;
    TLogConvertOutputer outputer_;
};

}  // namespace stilbrook::test
