/*
 * Turns a BSON document into a tree of display items, built completely in one call. `Members`
 * opens an iterator on the document, `MembersOf` walks one level, and `ItemAt` makes one item,
 * calling `MembersOf` again for an embedded document or array. A single writer is passed down
 * through the levels to format the plain values. The items own their texts, so the tree does not
 * depend on the document afterwards.
 */
#include "mongo/BsonTreeItem.h"

#include "mongo/BsonAccess.h"
#include "mongo/ShellJsonWriter.h"

namespace stilbrook {

namespace {

const char* TypeName(bson_type_t type) {
    switch (type) {
        case BSON_TYPE_DOUBLE: return "Double";
        case BSON_TYPE_UTF8: return "String";
        case BSON_TYPE_DOCUMENT: return "Object";
        case BSON_TYPE_ARRAY: return "Array";
        case BSON_TYPE_BINARY: return "Binary";
        case BSON_TYPE_UNDEFINED: return "Undefined";
        case BSON_TYPE_OID: return "ObjectId";
        case BSON_TYPE_BOOL: return "Boolean";
        case BSON_TYPE_DATE_TIME: return "Date";
        case BSON_TYPE_NULL: return "Null";
        case BSON_TYPE_REGEX: return "Regex";
        case BSON_TYPE_DBPOINTER: return "DBPointer";
        case BSON_TYPE_CODE: return "Code";
        case BSON_TYPE_SYMBOL: return "Symbol";
        // Code with a scope shares the label of plain code; only the value text can tell them
        // apart.
        case BSON_TYPE_CODEWSCOPE: return "Code";
        case BSON_TYPE_INT32: return "Int32";
        case BSON_TYPE_TIMESTAMP: return "Timestamp";
        case BSON_TYPE_INT64: return "Int64";
        case BSON_TYPE_DECIMAL128: return "Decimal128";
        case BSON_TYPE_MAXKEY: return "MaxKey";
        case BSON_TYPE_MINKEY: return "MinKey";
        default: return "Unknown";
    }
}

// Declared ahead because it and `ItemAt` call each other, one round per nesting level.
std::vector<TBsonTreeItem> MembersOf(bson_iter_t& iter, TShellJsonWriter& writer);

// `iter` must already stand on an item, as it does after a successful `bson_iter_next`.
TBsonTreeItem ItemAt(bson_iter_t& iter, TShellJsonWriter& writer) {
    TBsonTreeItem item;
    item.Key = bson_iter_key(&iter);
    bson_type_t type = bson_iter_type(&iter);
    item.Type = TypeName(type);
    bson_iter_t child;
    // If the embedded bytes cannot be opened, the item falls through and is written as a plain
    // value without children.
    if ((type == BSON_TYPE_DOCUMENT || type == BSON_TYPE_ARRAY) && bson_iter_recurse(&iter, &child)) {
        item.Children = MembersOf(child, writer);
        // Counts direct members only: for {b:1, c:[1, 2]} the text is "{ 2 fields }", and c's own
        // is "[ 2 items ]".
        std::string count = std::to_string(item.Children.size());
        item.Value = type == BSON_TYPE_ARRAY ? "[ " + count + " items ]" : "{ " + count + " fields }";
        return item;
    }
    item.Value = writer.WriteOne(*bson_iter_value(&iter));
    return item;
}

std::vector<TBsonTreeItem> MembersOf(bson_iter_t& iter, TShellJsonWriter& writer) {
    std::vector<TBsonTreeItem> items;
    while (bson_iter_next(&iter)) items.push_back(ItemAt(iter, writer));
    return items;
}

}  // namespace

std::vector<TBsonTreeItem> TBsonTreeItem::Members(const TBsonDocument& document) {
    TShellJsonWriter writer(false);
    bson_iter_t iter;
    // A document libbson cannot iterate gives an empty tree, just as an empty document does.
    if (!bson_iter_init(&iter, TBsonAccess::Raw(document))) return {};
    return MembersOf(iter, writer);
}

}  // namespace stilbrook
