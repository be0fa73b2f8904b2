#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

/// The file name of a source's rejected rows. Rows of different sources
/// must never share a file, or the second run of one would rotate the
/// other's rows into ".bak" and then delete them; so the name holds the
/// database with the schema and table, as they are written, in a form a
/// user can read:
///
///   table dbo.Orders of Shop        -> Shop.dbo.Orders_bad.csv
///   a query into collection notes   -> Shop.notes_bad.csv
///
/// Table files have three dotted parts and query files two, so neither can
/// take the other's name. In each part "%", ".", "/", "#" (a time marker of
/// the writer), control characters and the characters other systems refuse
/// in file names are written as "%" and two hex digits; an empty part is
/// "_" (and a part that is "_" itself "%5F"). A name too long for the file
/// system ends in "~" and a hash of the whole name instead, with room left
/// for ".bak".
class TBadFileName {
public:
    static std::string ForTable(std::string_view database, std::string_view schema, std::string_view table);
    /// A query has no name of its own: it is named after its target.
    static std::string ForQuery(std::string_view database, std::string_view target);

private:
    static std::string Part(std::string_view name);
    static std::string Fitted(const std::string& stem);
};

}  // namespace stilbrook
