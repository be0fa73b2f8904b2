#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/EditableSelect.h"

namespace stilbrook {
namespace {

struct SelectCase {
    const char* Sql;
    std::optional<TEditableSelect::TTable> Expected;
};

class EditableSelectTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(EditableSelectTest, FindsTheOneTableOfAPlainSelectOnly) {
    EXPECT_EQ(TEditableSelect::Table(GetParam().Sql), GetParam().Expected) << GetParam().Sql;
}

using T = TEditableSelect::TTable;

INSTANTIATE_TEST_SUITE_P(
    Selects, EditableSelectTest,
    ::testing::Values(
        SelectCase{"select * from dbo.customers", T{"dbo", "customers"}},
        SelectCase{"SELECT id, name FROM items", T{"", "items"}},
        SelectCase{"select [id], c.[first name] from [dbo].[my table] c where id > 3 order by id;",
                   T{"dbo", "my table"}},
        SelectCase{"select top 100 *\nfrom sales.regions\nwhere name = 'a join b'", T{"sales", "regions"}},
        SelectCase{"select id from t where id in (1, 2)", T{"", "t"}},
        SelectCase{"select c.id from customers c join orders o on o.customer_id = c.id", std::nullopt},
        SelectCase{"select id from a, b", std::nullopt},
        SelectCase{"select count(*) from customers", std::nullopt},
        SelectCase{"select id as key_id from customers", std::nullopt},
        SelectCase{"select id key_id from customers", std::nullopt},
        SelectCase{"select distinct id from customers", std::nullopt},
        SelectCase{"select city, count(1) from customers group by city", std::nullopt},
        SelectCase{"select id from a union select id from b", std::nullopt},
        SelectCase{"select id from a where id in (select id from b)", std::nullopt},
        SelectCase{"select id from (select id from a) x", std::nullopt},
        SelectCase{"select id from a; delete from a", std::nullopt},
        SelectCase{"select id from a -- comment", std::nullopt},
        SelectCase{"select id into b from a", std::nullopt},
        SelectCase{"select id from a with (nolock)", std::nullopt},
        SelectCase{"select id from srv.db.dbo.a", std::nullopt},
        SelectCase{"pragma table_info(a)", std::nullopt}));

}  // namespace
}  // namespace stilbrook
