/*
 * Drives the wizard's embedded tables page through its widgets and compares what the tree shows
 * with the list of embeddings held by the session. Helpers name a node by its dotted path, select
 * it, act on it through buttons and dialogs, and then read back the tree or the session. The tests
 * cover adding along catalogue relationships, declaring a join by hand, and editing and removing.
 * The last one saves a session, reopens it, runs it with the executable and checks the stored
 * documents against SQL queries on the source. State builds up within a test, so its steps depend
 * on their order.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "embed/Embedding.h"
#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "platform/IniFile.h"
#include "session/ConvertSession.h"
#include "session/EmbedOptions.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"
#include "ui/controls/QtTreeControl.h"
#include "ui/main/DialogSessionPrompts.h"
#include "wizard/1To1Wizard.h"

namespace stilbrook {
namespace {

using TKind = TEmbedding::TKind;

/// The embedded tables page of the table wizard on the real widgets,
/// against the demo shop's catalogue; what it saves is run again by the
/// executable and read back from the target.
class EmbedPageGuiTest : public test::GuiFixture {
protected:
    // Page positions count from zero: 0 takes the source table and 1 the destination collection.
    // Inserting a page before these shifts all three values.
    static constexpr std::size_t kEmbedPage = 2;
    static constexpr std::size_t kSummaryPage = 3;
    static constexpr std::size_t kConvertPage = 4;

    // The wizard pointer is inherited, while the session manager it was given is a member here.
    // Members are destroyed before the base class, so the wizard has to go first, while the
    // manager still exists.
    ~EmbedPageGuiTest() override { wizard_.reset(); }

    std::string File(const std::string& name) const { return logon_.Dirs().File(name); }
    /// The table wizard on the embedded tables page of `table`, into `collection`.
    void OnEmbedPage(const QString& table, const QString& collection) {
        NewWizard<T1To1Wizard>("TableToMongoCollection", dialogManager_);
        Choose(On<QComboBox>(0, "cbbSourceTable"), table);
        Click(Page(0), "btnNext");
        auto* box = On<QComboBox>(1, "cbbDestCollection");
        box->setEditText(collection);
        // Qt emits textEdited for typing only, not for text set by code, so the signal is raised
        // by hand after the text is in place.
        emit box->lineEdit()->textEdited(collection);
        Click(Page(1), "btnNext");
        ASSERT_TRUE(Page(kEmbedPage)->isVisible());
    }
    QTreeWidget* Tree() const { return On<QTreeWidget>(kEmbedPage, "trvDocument"); }
    /// Makes the node of `path` current as a click would ("" the root).
    void Select(const std::string& path) const {
        // Tree items carry a key: the root is "/", and an embedding is "e:" plus its path, so
        // "lines.product" is looked up as "e:lines.product".
        const QString key = QString::fromStdString(path.empty() ? std::string("/") : "e:" + path);
        for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it) {
            if ((*it)->data(0, TQtTreeControl::kKeyRole).toString() == key) {
                Tree()->setCurrentItem(*it);
                return;
            }
        }
        // This failure does not stop the test, and the node that was current stays current.
        ADD_FAILURE() << "no node " << path;
    }
    /// Every row of the tree as "key|parent|field|from".
    std::vector<std::string> TreeRows() const {
        std::vector<std::string> rows;
        // The iterator visits a parent before its children, so comparing two results compares the
        // order of the nodes as well as their content. A top-level item has an empty parent part.
        for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it) {
            QTreeWidgetItem* parent = (*it)->parent();
            rows.push_back(((*it)->data(0, TQtTreeControl::kKeyRole).toString() + "|" +
                            (parent ? parent->data(0, TQtTreeControl::kKeyRole).toString() : QString()) + "|" +
                            (*it)->text(0) + "|" + (*it)->text(1))
                               .toStdString());
        }
        return rows;
    }
    /// What the tree shows in the node of `path` ("" the root), in order:
    /// its own fields as stored, then the field of each node below it.
    std::vector<std::string> NodeFields(const std::string& path) const {
        const QString key = QString::fromStdString(path.empty() ? std::string("/") : "e:" + path);
        std::vector<std::string> fields;
        for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it) {
            if ((*it)->data(0, TQtTreeControl::kKeyRole).toString() != key) continue;
            for (int i = 0; i < (*it)->childCount(); ++i) {
                const std::string child = (*it)->child(i)->data(0, TQtTreeControl::kKeyRole).toString().toStdString();
                // An embedding's label has a marker, as in "product { }", so its name comes from
                // the key instead: "e:order_items.product" gives "product", and "e:customer",
                // which has no dot, loses just the two-character prefix.
                if (child.starts_with("e:")) {
                    fields.push_back(child.substr(child.rfind('.') == std::string::npos ? 2 : child.rfind('.') + 1));
                } else {
                    fields.push_back((*it)->child(i)->text(0).toStdString());
                }
            }
            return fields;
        }
        ADD_FAILURE() << "no node " << path;
        return fields;
    }
    bool TreeShows(const std::string& field) const {
        // The whole label in the first column must match, at any depth. An embedding is therefore
        // found with its marker, such as "lines [ ]", and not by its bare name.
        return !Tree()->findItems(QString::fromStdString(field), Qt::MatchExactly | Qt::MatchRecursive).empty();
    }
    /// Opens Add on the node of `path`; the rows it offers as "field|kind|table",
    /// and takes the one of `field` (none: cancels).
    std::vector<std::string> Add(const std::string& path, const std::string& field = "") {
        // The dialog offers the relationships of the current node, so the selection comes before
        // the click.
        Select(path);
        std::vector<std::string> offered;
        // The catcher must exist before the click, because its callback reads and answers the
        // dialog that the click opens. The callback fills the list by reference, so the rows are
        // ready once the click returns.
        test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grdRelations"));
            for (int row = 0; row < grid->rowCount(); ++row) {
                const std::string shown = grid->item(row, 0)->text().toStdString();
                offered.push_back(shown + "|" + grid->item(row, 1)->text().toStdString() + "|" +
                                  grid->item(row, 2)->text().toStdString());
                if (shown == field) grid->selectRow(row);
            }
            // OK is pressed only when a field was asked for; an empty name matches no row and
            // leaves the dialog unaccepted.
            if (!field.empty()) QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        Click(Page(kEmbedPage), "btnAddEmbed");
        EXPECT_EQ(answers.Dialogs, 1);
        // The streamed text is evaluated only when the expectation fails, which means there is at
        // least one text to take.
        EXPECT_TRUE(answers.Texts.empty()) << answers.Texts.front();
        // Sorting keeps the expected lists independent of the grid's own row order.
        std::sort(offered.begin(), offered.end());
        return offered;
    }
    void Edit(const char* name, const QString& text) const {
        auto* edit = On<QLineEdit>(kEmbedPage, name);
        edit->setText(text);
        // As with the collection box, the signal stands in for typing; the text is set first so
        // that a handler reading the widget finds the new value.
        emit edit->textEdited(text);
    }
    // Each call returns the session's present list by reference, so a result read after a click
    // includes what the click changed.
    const std::vector<TEmbedding>& Model() const { return wizard_->Session().Embeds().Embeddings; }
    /// The embedding of `path` in the session; fails the test when there is none.
    TEmbedding InModel(const std::string& path) const {
        // The path joins parent and field with a dot: field "product" under parent "lines" is
        // found as "lines.product". The entry is returned as a copy, which later edits do not
        // alter.
        for (const TEmbedding& embedding : Model()) {
            if (embedding.Path() == path) return embedding;
        }
        ADD_FAILURE() << "no embedding " << path;
        return {};
    }
    // Paths come in the session's order, which is the order of adding and not that of the tree.
    std::vector<std::string> ModelPaths() const {
        std::vector<std::string> paths;
        for (const TEmbedding& embedding : Model()) paths.push_back(embedding.Path());
        return paths;
    }
    void SaveAs(const std::string& file) {
        // The file name is entered and confirmed inside the callback, while the save dialog is
        // open. The two assertions then require that exactly one dialog appeared and that the file
        // is on disk.
        test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edtSessionFile"))->setText(QString::fromStdString(file));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        Click(Page(kConvertPage), "btnSaveSession");
        ASSERT_EQ(answers.Dialogs, 1);
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    /// Runs the saved file with the executable into the MongoDB database
    /// `database`; the run's log.
    std::string RunFile(const std::string& file, const std::string& database) {
        // The log is named after the database, so runs into different databases keep separate
        // logs.
        const std::string log = File(database + ".log");
        std::vector<std::string> arguments{"session=" + file, "logfile=" + log};
        for (const std::string& param : servers_->LogonParams("DemoShop", database)) arguments.push_back(param);
        const test::ProcessResult run = test::RunProcess(STILBROOK_BINARY, arguments, logon_.Dirs().Environment());
        // A failing exit code is reported together with the log but does not end the function, so
        // the caller still gets the log for its own messages.
        EXPECT_EQ(run.ExitCode, 0) << test::FileText(log);
        return test::FileText(log);
    }
    /// The first column of a statement's rows against the demo shop, by the second's value.
    static std::map<std::string, std::string> SqlMap(const std::string& sql) {
        std::map<std::string, std::string> values;
        // The first column is the key and the second the value: "select order_id, customer_id"
        // gives the customer of each order. The first column must not be NULL; a NULL in the
        // second becomes an empty string, and a repeated key keeps its last row.
        for (const auto& row : servers_->QueryRows("DemoShop", sql)) values[*row.at(0)] = row.at(1).value_or("");
        return values;
    }

    // The manager is built from the prompts, and members are constructed in the order they are
    // declared, so the prompts must stay above it.
    TDialogSessionPrompts dialogPrompts_{logon_.SourceLogonOption(), logon_.TargetLogonOption()};
    TSessionManager dialogManager_{dialogPrompts_};
};

// Builds an expected embedding for comparison with one from the session. The schema is fixed to
// "dbo", and whatever is not set here, such as the link table, limit and chosen columns, keeps the
// defaults of TEmbedding.
TEmbedding Along(std::string parent, std::string field, TKind kind, std::string table, std::vector<std::string> parentColumns,
                 std::vector<std::string> columns, std::vector<std::string> orderBy, std::string foreignKey) {
    TEmbedding embedding;
    embedding.Parent = std::move(parent);
    embedding.Field = std::move(field);
    embedding.Kind = kind;
    embedding.Schema = "dbo";
    embedding.Table = std::move(table);
    embedding.ParentColumns = std::move(parentColumns);
    embedding.Columns = std::move(columns);
    embedding.OrderBy = std::move(orderBy);
    embedding.ForeignKey = std::move(foreignKey);
    return embedding;
}

// The cases form a chain: the first takes order_items on the root, the second takes product under
// it, and the third takes tags under that product. Reordering them would leave a case without its
// node.
TEST_F(EmbedPageGuiTest, AddOffersTheCatalogueRelationshipsOfTheChosenNodeWithTheirDefaults) {
    struct Case {
        std::string node;
        /// "field|kind|table" of each relationship, sorted.
        std::vector<std::string> offered;
        std::string taken;
        TEmbedding expected;
    };
    // A many-to-many join has two halves: the product's product_id matches product_id in
    // product_tags, and tag_id there matches tag_id in tags. The link fields hold the middle
    // table's side of both.
    TEmbedding tags = Along("order_items.product", "tags", TKind::ManyToMany, "tags", {"product_id"}, {"tag_id"}, {}, "");
    tags.LinkSchema = "dbo";
    tags.LinkTable = "product_tags";
    tags.LinkParentColumns = {"product_id"};
    tags.LinkColumns = {"tag_id"};
    const Case cases[] = {
        {"",
         {"customer|Document (many-to-one)|dbo.customers", "order_items|Array (one-to-many)|dbo.order_items",
          "products|Array (many-to-many)|dbo.products"},
         "order_items",
         Along("", "order_items", TKind::Array, "order_items", {"order_id"}, {"order_id"}, {"line_no"},
               "fk_order_items_order")},
        {"order_items",
         {"order|Document (many-to-one)|dbo.orders", "product|Document (many-to-one)|dbo.products"},
         "product",
         Along("order_items", "product", TKind::Document, "products", {"product_id"}, {"product_id"}, {},
               "fk_order_items_product")},
        {"order_items.product",
         {"order_items|Array (one-to-many)|dbo.order_items", "orders|Array (many-to-many)|dbo.orders",
          "product_tags|Array (one-to-many)|dbo.product_tags", "supplier|Document (many-to-one)|dbo.suppliers",
          "tags|Array (many-to-many)|dbo.tags"},
         "tags", tags},
    };
    OnEmbedPage("orders", "embed_offered");
    for (const Case& c : cases) {
        SCOPED_TRACE("node " + c.node);
        // The dialog is opened twice on the same node, and the second opening must offer the same
        // list as the cancelled one. The size is read between the two, so the growth by one
        // belongs to the second alone.
        EXPECT_EQ(Add(c.node), c.offered) << "cancelled: nothing taken";
        const std::size_t before = Model().size();
        EXPECT_EQ(Add(c.node, c.taken), c.offered);
        ASSERT_EQ(Model().size(), before + 1);
        // A new embedding goes to the end of the session's list, so the last entry is the one just
        // added.
        TEmbedding added = Model().back();
        EXPECT_FALSE(added.ForeignKey.empty()) << "it follows the catalogue's key";
        TEmbedding expected = c.expected;
        // The link table's key has no name of its own in the demo's script.
        if (expected.ForeignKey.empty()) expected.ForeignKey = added.ForeignKey;
        EXPECT_EQ(added, expected);
        EXPECT_FALSE(added.KeepJoinColumns);
        EXPECT_EQ(Tree()->currentItem()->data(0, TQtTreeControl::kKeyRole).toString().toStdString(),
                  "e:" + added.Path())
            << "the new node is chosen";
    }
    EXPECT_TRUE(TreeShows("order_items [ ]"));
    EXPECT_TRUE(TreeShows("product { }"));
    EXPECT_TRUE(TreeShows("tags [ ]"));
    // The second tree column tells where the rows come from: "table through link table" for a
    // many-to-many, and "table on columns" for a direct join.
    EXPECT_FALSE(Tree()->findItems("tags through product_tags", Qt::MatchExactly | Qt::MatchRecursive, 1).empty());
    EXPECT_FALSE(Tree()->findItems("order_items on order_id", Qt::MatchExactly | Qt::MatchRecursive, 1).empty());
    const auto lines = Tree()->findItems("order_items [ ]", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<std::string> fields;
    // Direct children only, with labels as displayed, so the nested product appears here as
    // "product { }", whereas NodeFields would return "product".
    for (int i = 0; i < lines.front()->childCount(); ++i) fields.push_back(lines.front()->child(i)->text(0).toStdString());
    EXPECT_EQ(fields, (std::vector<std::string>{"line_no", "quantity", "unit_price", "discount", "product { }"}))
        << "neither the join's own column nor the reference the product document takes the place of";
    // The two join directions differ: the order_items array drops order_id, which repeats its
    // parent's key, while the product document keeps product_id although it is joined on it.
    EXPECT_EQ(NodeFields("order_items.product").front(), "product_id") << "a document keeps the key it is found by";
    EXPECT_EQ(NodeFields("order_items.product").back(), "tags");
    EXPECT_EQ(NodeFields("order_items.product.tags").front(), "tag_id")
        << "a many-to-many's table keeps every column: its link table is not embedded";
    EXPECT_EQ(NodeFields("").front(), "order_id") << "the root's fields are its field map's";

    // The lines' reference comes back when the product goes, and stays
    // when the lines keep their join's columns.
    Select("order_items.product");
    // The tags embedding hangs from the product and goes with it, so adding the product again
    // below brings back the product alone.
    Click(Page(kEmbedPage), "btnRemoveEmbed");
    EXPECT_EQ(NodeFields("order_items"),
              (std::vector<std::string>{"line_no", "product_id", "quantity", "unit_price", "discount"}));
    Add("order_items", "product");
    // Adding leaves the new product node current, and the check box acts on the current node, so
    // order_items has to be selected again.
    Select("order_items");
    On<QCheckBox>(kEmbedPage, "chkKeepJoinColumns")->click();
    EXPECT_TRUE(InModel("order_items").KeepJoinColumns);
    // With the join columns kept, order_id returns and product_id stands beside the product
    // document instead of being replaced by it.
    EXPECT_EQ(NodeFields("order_items"), (std::vector<std::string>{"order_id", "line_no", "product_id", "quantity",
                                                                   "unit_price", "discount", "product"}));
}

// The join is typed in rather than picked from the catalogue: table, field and the columns of both
// sides. The result must equal an embedding with an empty foreign key name.
TEST_F(EmbedPageGuiTest, DeclareAddsAnEmbeddingThatFollowsNoForeignKey) {
    OnEmbedPage("products", "embed_declared");
    Select("");
    test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
        auto* table = dialog->findChild<QComboBox*>("cbbDeclareTable");
        // A negative index from findText means the entry is absent, so zero or more means the
        // table is listed.
        EXPECT_GE(table->findText("dbo.reviews"), 0) << "the schema's tables are offered";
        table->setEditText("dbo.reviews");
        dialog->findChild<QLineEdit*>("edtDeclareField")->setText("reviews");
        dialog->findChild<QLineEdit*>("edtDeclareColumns")->setText("product_id");
        dialog->findChild<QLineEdit*>("edtDeclareParentColumns")->setText("product_id");
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    Click(Page(kEmbedPage), "btnDeclareEmbed");
    ASSERT_EQ(answers.Dialogs, 1);
    EXPECT_TRUE(answers.Texts.empty()) << answers.Texts.front();
    ASSERT_EQ(Model().size(), 1u);
    // Neither kind nor schema has a field of its own filled in above: "dbo.reviews" is split into
    // schema and table, and the kind comes out as an array. No order is set either.
    EXPECT_EQ(Model().front(), Along("", "reviews", TKind::Array, "reviews", {"product_id"}, {"product_id"}, {}, ""));
    EXPECT_FALSE(
        Tree()->findItems("reviews on product_id (declared)", Qt::MatchExactly | Qt::MatchRecursive, 1).empty());
    EXPECT_TRUE(TreeShows("stars")) << "the declared table's columns are its fields";
}

// Follows one embedding through renaming, limiting, choosing columns and removal, checking the
// session after each change and the tree where it shows.
TEST_F(EmbedPageGuiTest, EditsGoIntoTheSessionAndRemoveTakesWhatHangsFromTheEmbedding) {
    OnEmbedPage("orders", "embed_edited");
    Add("", "order_items");
    Add("order_items", "product");
    Add("", "customer");
    // The customer was added last and is therefore current; the edits below are meant for
    // order_items.
    Select("order_items");
    Edit("edtEmbedField", "lines");
    // The child's stored parent changes from "order_items" to "lines", so its path becomes
    // "lines.product", while the customer at the root is untouched.
    EXPECT_EQ(ModelPaths(), (std::vector<std::string>{"lines", "lines.product", "customer"}))
        << "what hangs from it follows the new name";
    EXPECT_TRUE(TreeShows("lines [ ]"));
    On<QSpinBox>(kEmbedPage, "edtEmbedLimit")->setValue(5);
    EXPECT_EQ(InModel("lines").Limit, 5);
    // In this grid column 0 holds the tick, column 1 the source column and column 2 the
    // destination field.
    auto* columns = On<QTableWidget>(kEmbedPage, "grdEmbedColumns");
    std::vector<std::string> listed;
    for (int row = 0; row < columns->rowCount(); ++row) listed.push_back(columns->item(row, 1)->text().toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"line_no", "quantity", "unit_price", "discount"}))
        << "the columns the run takes: not the order's reference, nor the product's the product document replaces";
    // Rows follow the list just checked: row 3 is discount, which is left out, and row 1 is
    // quantity, which is stored as "qty".
    columns->item(3, 0)->setCheckState(Qt::Unchecked);
    columns->item(1, 2)->setText("qty");
    EXPECT_EQ(InModel("lines").SelectedColumns, (std::vector<std::string>{"line_no", "quantity", "unit_price"}));
    // The two lists run in parallel: the second selected column, quantity, goes to the second
    // destination field, "qty". Unticking a column removes it from both.
    EXPECT_EQ(InModel("lines").DestFields, (std::vector<std::string>{"line_no", "qty", "unit_price"}));
    EXPECT_EQ(NodeFields("lines"), (std::vector<std::string>{"line_no", "qty", "unit_price", "product"}));
    // Ticked again under its own name, every column the run takes by
    // itself is no choice at all.
    columns->item(3, 0)->setCheckState(Qt::Checked);
    columns->item(1, 2)->setText("quantity");
    EXPECT_TRUE(InModel("lines").SelectedColumns.empty());
    EXPECT_TRUE(InModel("lines").DestFields.empty());
    // The choice is made again, so that the tree checks below have a renamed and a missing field
    // to look for.
    columns->item(3, 0)->setCheckState(Qt::Unchecked);
    columns->item(1, 2)->setText("qty");
    EXPECT_TRUE(TreeShows("qty"));
    EXPECT_FALSE(TreeShows("discount"));

    Select("lines");
    Click(Page(kEmbedPage), "btnRemoveEmbed");
    // Both "lines" and "lines.product" are gone after one click, since the child cannot stand
    // without its parent.
    EXPECT_EQ(ModelPaths(), (std::vector<std::string>{"customer"}));
    EXPECT_FALSE(TreeShows("lines [ ]"));
    EXPECT_FALSE(TreeShows("product { }"));
    EXPECT_TRUE(TreeShows("customer { }"));
}
// One set of embeddings is followed through the saved file, a second wizard and a run of the
// executable. The tree's field lists, recorded before saving, serve as the expected layout of the
// stored documents.
TEST_F(EmbedPageGuiTest, TheSavedSessionReopensTheSameTreeAndTheProgramStoresTheEmbeddedDocuments) {
    OnEmbedPage("orders", "embed_saved");
    Add("", "order_items");
    Select("order_items");
    Edit("edtEmbedField", "lines");
    // The parent has already been renamed, so from here on paths start with "lines".
    Add("lines", "product");
    // Some of the demo's products and customers hold text that only looks
    // like JSON (attributes, notes); an embedded row would refuse its whole
    // document, so those columns stay out.
    auto untick = [&](const std::string& path, const QString& column) {
        Select(path);
        auto* columns = On<QTableWidget>(kEmbedPage, "grdEmbedColumns");
        for (int row = 0; row < columns->rowCount(); ++row) {
            if (columns->item(row, 1)->text() == column) columns->item(row, 0)->setCheckState(Qt::Unchecked);
        }
    };
    untick("lines.product", "attributes");
    Add("lines.product", "tags");
    Add("", "customer");
    untick("customer", "notes");
    // Unticking one column turns the choice into an explicit list of the remaining ones; with
    // nothing unticked the list would be empty.
    EXPECT_TRUE(InModel("lines.product").SelectedColumns.size() > 1);
    EXPECT_EQ(InModel("lines.product").SelectedColumns.front(), "product_id")
        << "the product's key is among the columns it keeps";
    // These snapshots are taken after the last edit and before leaving the page, because they are
    // compared later with the reopened tree and with the stored documents.
    const std::vector<std::string> shown = TreeRows();
    const std::vector<std::string> lineFields = NodeFields("lines");
    const std::vector<std::string> productFields = NodeFields("lines.product");
    EXPECT_EQ(std::count(lineFields.begin(), lineFields.end(), "product_id"), 0) << "the product replaces it";
    EXPECT_EQ(std::count(productFields.begin(), productFields.end(), "product_id"), 1);
    Click(Page(kEmbedPage), "btnNext");
    ASSERT_TRUE(Page(kSummaryPage)->isVisible());
    Click(Page(kSummaryPage), "btnNext");
    const std::string file = File("embed_saved.uld");
    SaveAs(file);
    const TIniFile ini(file);
    // Sections are numbered from 1 in the order of adding, and the parent is a full path: the
    // third, "Embed 3", is tags with parent "lines.product".
    const std::vector<std::pair<std::string, std::string>> sections = {
        {"lines", ""}, {"product", "lines"}, {"tags", "lines.product"}, {"customer", ""}};
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string section = "Embed " + std::to_string(i + 1);
        // The fallback "(none)" makes a missing field name fail, while a missing parent reads as
        // empty, which is what an embedding at the root expects.
        EXPECT_EQ(ini.ReadString(section, "Field", "(none)"), sections[i].first) << section;
        EXPECT_EQ(ini.ReadString(section, "Parent", ""), sections[i].second) << section;
    }
    EXPECT_FALSE(ini.SectionExists("Embed 5"));
    {
        // Any question raised by closing is answered with No, so the wizard goes away and the file
        // is reopened in a new one.
        test::MessageCatcher questions(QMessageBox::No);
        Click(Page(kConvertPage), "btnClose");
    }

    NewWizard<T1To1Wizard>("TableToMongoCollection", dialogManager_, false);
    wizard_->LoadSession(file);
    ASSERT_TRUE(Page(kSummaryPage)->isVisible());
    // Loading a session opens the wizard at the summary, so the embedded tables page is one step
    // back.
    Click(Page(kSummaryPage), "btnBack");
    ASSERT_TRUE(Page(kEmbedPage)->isVisible());
    EXPECT_EQ(TreeRows(), shown) << "the loaded session shows the tree it was saved with";
    Click(Page(kEmbedPage), "btnCancel");

    const std::string log = RunFile(file, "cli_embed");
    // The database is the one passed to the executable, and the collection is the name entered on
    // the destination page at the start.
    const auto documents = servers_->Documents("cli_embed", "embed_saved");
    const auto orders = SqlMap("select order_id, customer_id from dbo.orders");
    ASSERT_EQ(documents.size(), orders.size()) << log;
    // An order without lines has no row in this grouped result, so the comparison below takes a
    // missing entry as a count of 0.
    const auto lineCounts = SqlMap("select order_id, count(*) from dbo.order_items group by order_id");
    const auto firstNames = SqlMap("select customer_id, first_name from dbo.customers");
    // Each line's product and its number of tags, by "order:line".
    std::map<std::string, std::pair<std::string, std::string>> lineProducts;
    for (const auto& row : servers_->QueryRows(
             "DemoShop", "select oi.order_id, oi.line_no, p.name, (select count(*) from dbo.product_tags pt where "
                         "pt.product_id = oi.product_id) from dbo.order_items oi join dbo.products p on "
                         "p.product_id = oi.product_id")) {
        lineProducts[*row.at(0) + ":" + *row.at(1)] = {*row.at(2), *row.at(3)};
    }
    for (const TBsonDocument& order : documents) {
        const std::string id = std::to_string(order.GetInt64("order_id"));
        SCOPED_TRACE("order " + id);
        EXPECT_EQ(std::to_string(order.GetInt64("customer_id")), orders.at(id)) << "the root's own fields";
        // Two lookups lead to the expected name: order to customer through the orders query, then
        // customer to first name.
        EXPECT_EQ(order.GetDocument("customer").GetString("first_name"), firstNames.at(orders.at(id)));
        const TBsonDocument lines = order.GetArray("lines");
        const auto count = lineCounts.find(id);
        ASSERT_EQ(std::to_string(lines.Count()), count == lineCounts.end() ? "0" : count->second);
        // A BSON array is stored as a document keyed by position, so its elements are reached
        // through their keys.
        for (const std::string& key : lines.Keys()) {
            const TBsonDocument line = lines.GetDocument(key);
            EXPECT_FALSE(line.Has("order_id")) << "the join's column is dropped";
            // The comparison covers names and their order, so a renamed, missing or moved field
            // fails, and the nested product must come last as it does in the tree.
            EXPECT_EQ(line.Keys(), lineFields) << "stored as the tree showed the line";
            EXPECT_EQ(line.GetDocument("product").Keys(), productFields) << "stored as the tree showed the product";
            const auto& [name, tags] = lineProducts.at(id + ":" + std::to_string(line.GetInt64("line_no")));
            EXPECT_EQ(line.GetDocument("product").GetString("name"), name);
            // Counts from the queries arrive as text, so the array's size is turned into text for
            // the comparison.
            EXPECT_EQ(std::to_string(line.GetDocument("product").GetArray("tags").Count()), tags);
        }
    }
}
}  // namespace
}  // namespace stilbrook
