/*
 * Checks the translator between a field map in text form and the source and destination options.
 * Entries are separated by bars and hold an include flag, source name, destination name, layout
 * and key flag, separated by semicolons; -1 means true and 0 false.
 */
#include "support/SessionFixture.h"
#include "platform/Exceptions.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/TableSourceOptions.h"

namespace stilbrook {
namespace {

class FieldsMapStringTranslatorTest : public test::SessionFixture {
protected:
    FieldsMapStringTranslatorTest() {
        source_ = std::make_unique<TTableSourceOptions>();
        dest_ = std::make_unique<TMongoCollectionDestOptions>();
        source_->AllColumns = {"id", "name", "city"};
        // The translator gets plain pointers, so the fixture keeps ownership of both option
        // objects.
        translator_.SourceOptions = source_.get();
        translator_.DestOptions = dest_.get();
    }
    std::unique_ptr<TTableSourceOptions> source_;
    std::unique_ptr<TMongoCollectionDestOptions> dest_;
    TFieldsMapStringTranslator translator_;
};

TEST_F(FieldsMapStringTranslatorTest, WritesOneEntryPerSourceColumn) {
    source_->AllColumns = {"id", "name"};
    source_->SelectAllColumns();
    dest_->FieldNames = {"id", "name"};
    EXPECT_EQ(translator_.Write(), "-1;id;id;;0|-1;name;name;;0");

    source_->AllColumns = {"id", "name", "city"};
    // Selected indexes pair with FieldNames by position: column 2 goes to town and column 0 to
    // key. The output still follows AllColumns, and the unselected name is written with flag 0 and
    // no destination.
    source_->SelectedIndexes = {"2", "0"};
    dest_->FieldNames = {"town", "key"};
    dest_->KeyFields = {"key"};
    EXPECT_EQ(translator_.Write(), "-1;id;key;;-1|0;name;;;0|-1;city;town;;0");
}

// Indexes are entry positions, so skipping the second leaves 0 and 2. Names come from the text,
// not from AllColumns, and missing trailing fields are accepted.
TEST_F(FieldsMapStringTranslatorTest, ReadKeepsOnlyIncludedEntriesByPosition) {
    translator_.Read("-1;identifier;_id;;-1|0;name;name;;0|True;city;town");
    EXPECT_EQ(source_->SelectedIndexes, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(source_->SelectedNames, (std::vector<std::string>{"identifier", "city"}));
    EXPECT_EQ(dest_->FieldNames, (std::vector<std::string>{"_id", "town"}));
    EXPECT_EQ(dest_->KeyFields, (std::vector<std::string>{"_id"}));
}

TEST_F(FieldsMapStringTranslatorTest, LayoutsAreDroppedForCollections) {
    translator_.Read("-1;born;born;yyyy-mm-dd;0");
    EXPECT_EQ(dest_->FieldNames, (std::vector<std::string>{"born"}));
    EXPECT_TRUE(dest_->DateFormats.empty());
}

TEST_F(FieldsMapStringTranslatorTest, ReadReplacesThePreviousSelection) {
    source_->SelectedIndexes = {"1"};
    source_->SelectedNames = {"name"};
    dest_->FieldNames = {"old"};
    translator_.Read("-1;id;id");
    EXPECT_EQ(source_->SelectedNames, (std::vector<std::string>{"id"}));
    EXPECT_EQ(dest_->FieldNames, (std::vector<std::string>{"id"}));
}

TEST_F(FieldsMapStringTranslatorTest, AFlagThatIsNotABooleanRaises) {
    EXPECT_THROW(translator_.Read("yes;id;id;;0"), EStilbrook);
    EXPECT_THROW(translator_.Read("-1;id;id;;maybe"), EStilbrook);
}

}  // namespace
}  // namespace stilbrook
