// The T-SQL -> SQLite rewriting rules and the statement splitter, one table
// of cases each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DdlTranslator.h"
#include "SqlTokenizer.h"
#include "SqlTranslator.h"
#include "StatementSplitter.h"

namespace stilbrook::tds {
namespace {

struct Case {
    const char* tsql;
    const char* sqlite;
};

TEST(SqlTranslator, RewritesOnlyWhatSqliteLacks) {
    const Case cases[] = {
        {"select top 5 * from [dbo].[Orders] order by [Id]", "select * from \"dbo\".\"Orders\" order by \"Id\" LIMIT 5"},
        {"SELECT DISTINCT TOP (2) a FROM t", "SELECT DISTINCT a FROM t LIMIT (2)"},
        {"select (select top 1 b from u) as x from t", "select (select b from u LIMIT 1) as x from t"},
        {"select N'caf\xC3\xA9', 'it''s'", "select 'caf\xC3\xA9', 'it''s'"},
        {"select 0x0aFF, 0x", "select X'0aFF', X''"},
        {"select isnull(a, 0), count_big(*) from t", "select ifnull(a, 0), count(*) from t"},
        {"select convert(nvarchar(10), 42)", "select CAST(42 AS TEXT)"},
        {"select cast(x as nvarchar(max)), cast('2024-01-01' as datetime2(3))", "select cast(x as TEXT), cast('2024-01-01' as TEXT)"},
        {"select cast(cast(1.5 as int) as decimal(10,2)), cast(b as varbinary(max))",
         "select cast(cast(tds_integer_of(1.5) as INTEGER) as NUMERIC), cast(tds_binary_of(b, 8) as BLOB)"},
        {"select cast(x as geography)", "select cast(x as geography)"},
        {"select * from t with (nolock) where a = 1", "select * from t where a = 1"},
        {"select a from t order by a offset 10 rows fetch next 5 rows only", "select a from t order by a LIMIT 5 OFFSET 10"},
        {"select 'a' + b + 'c'", "select 'a' || b || 'c'"},
        {"select 1 + 2", "select 1 + 2"},
        {"select left(name, 3) from a left join b on 1=1", "select tds_left(name, 3) from a left join b on 1=1"},
        {"select 12345678901234567890.1234567890, 1.5",
         "select '12345678901234567890.1234567890', 1.5"},
        {"select -99999999999999999999.5", "select '-99999999999999999999.5'"},
        {"select * from Shop.dbo.Orders", "select * from dbo.Orders"},
        {"select name from master.dbo.sysdatabases", "select name from main.\"sys.sysdatabases\""},
        {"select * from sys.tables t join INFORMATION_SCHEMA.columns c on 1=1",
         "select * from main.\"sys.tables\" t join main.\"INFORMATION_SCHEMA.COLUMNS\" c on 1=1"},
        {"select @@spid, @v from #temp", "select 57, @v from \"#temp\""},
        // rowversion: the clock table types the values; binary and integers convert as big-endian bytes.
        {"select @@DBTS, min_active_rowversion() as m",
         "select (SELECT dbts FROM temp.__tds_clock), (SELECT min_active FROM temp.__tds_clock) as m"},
        {"select * from t where rv > @mark and rv < MIN_ACTIVE_ROWVERSION()",
         "select * from t where rv > @mark and rv < (SELECT min_active FROM temp.__tds_clock)"},
        {"select convert(bigint, rv), cast(@@dbts as int)",
         "select CAST(tds_integer_of(rv) AS INTEGER), cast(tds_integer_of((SELECT dbts FROM temp.__tds_clock)) as INTEGER)"},
        {"select cast(n as binary(8)), convert(varbinary(4), n), cast(n as rowversion), cast(n as binary(10))",
         "select cast(tds_binary_of(n, 8) as BLOB), CAST(tds_binary_of(n, 4) AS BLOB), "
         "cast(tds_binary_of(n, 8) as BLOB), cast(tds_binary_of(n, 10) as BLOB)"},
        {"select cast(cast(rv as bigint) + 1 as binary(8))",
         "select cast(tds_binary_of(cast(tds_integer_of(rv) as INTEGER) + 1, 8) as BLOB)"},
    };
    SqlTranslator translator({"Shop", 57});
    for (const auto& c : cases) EXPECT_EQ(translator.Translate(SqlTokenizer::Tokenize(c.tsql)), c.sqlite) << c.tsql;
}

TEST(SqlTranslator, DetectsCatalogReads) {
    EXPECT_TRUE(SqlTranslator::ReadsCatalog(SqlTokenizer::Tokenize("select * from sys.objects")));
    EXPECT_TRUE(SqlTranslator::ReadsCatalog(SqlTokenizer::Tokenize("select * from [INFORMATION_SCHEMA].[TABLES]")));
    EXPECT_TRUE(SqlTranslator::ReadsCatalog(SqlTokenizer::Tokenize("select name from master..sysdatabases")));
    EXPECT_FALSE(SqlTranslator::ReadsCatalog(SqlTokenizer::Tokenize("select sys from t")));
}

TEST(StatementSplitter, FindsStatementsWithAndWithoutSemicolons) {
    const struct {
        const char* batch;
        std::vector<std::string> firstWords;
    } cases[] = {
        {"select 1 select 2", {"select", "select"}},
        {"select 1; select 2;", {"select", "select"}},
        {"insert into t select * from u", {"insert"}},
        {"insert into t values (1) select 2", {"insert", "select"}},
        {"update t set a = 1 set nocount on", {"update", "set"}},
        {"with c as (select 1 x) select * from c select 3", {"with", "select"}},
        {"select a from t union all select b from u", {"select"}},
        {"create view v as select 1 as a", {"create"}},
        {"if object_id('t') is not null drop table t create table t (a int)", {"if", "create"}},
        {"if 1 = 1 select 1 else select 2 select 3", {"if", "select"}},
        {"if not exists (select 1 from t) insert into t values (1) else update t set a = 1 where b = 2 select 4",
         {"if", "select"}},
        {"if 1 = 1 select case when a = 1 then 1 else 2 end from t select 5", {"if", "select"}},
        {"declare @a int = (select 1) set @a = 2 select @a", {"declare", "set", "select"}},
        {"set textsize 100 set quoted_identifier on set transaction isolation level read committed",
         {"set", "set", "set"}},
        {"create table t (a int references u(a) on delete cascade) select 1", {"create", "select"}},
        {"alter table t drop column a", {"alter"}},
        {"create table t (a int) insert into t values (1) insert into t values (2)", {"create", "insert", "insert"}},
        {"create index ix on t (a) update t set a = 1 delete from t", {"create", "update", "delete"}},
        {"create trigger tr on t after insert, update, delete as select 1", {"create"}},
        {"select * from t with (nolock) select 2", {"select", "select"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        for (const auto& s : StatementSplitter::Split(SqlTokenizer::Tokenize(c.batch))) words.push_back(s[0].text);
        EXPECT_EQ(words, c.firstWords) << c.batch;
    }
}

TEST(DdlTranslator, StorageTypesKeepSqlServerNames) {
    const Case cases[] = {
        {"int", "int"}, {"nvarchar(50)", "nvarchar(50)"}, {"nvarchar(max)", "nvarchar max"},
        {"varbinary(MAX)", "varbinary max"}, {"decimal(38,10)", "decimal blob(38,10)"}, {"numeric", "numeric blob(18,0)"},
        {"money", "money blob"}, {"datetime2(3)", "datetime2(3)"}, {"time", "time(7)"}, {"sysname", "nvarchar(128)"},
        {"geography", "geography"}, {"rowversion", "timestamp"}, {"timestamp", "timestamp"},
    };
    for (const auto& c : cases) EXPECT_EQ(DdlTranslator::StorageType(c.tsql), c.sqlite) << c.tsql;
}

}  // namespace
}  // namespace stilbrook::tds
