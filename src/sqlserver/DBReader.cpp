#include "sqlserver/DBReader.h"

#include <system_error>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"
#include "sqlserver/BadFileName.h"
#include "sqlserver/DBConnection.h"

namespace stilbrook {

namespace {

constexpr std::size_t kLongStatement = 256;
constexpr std::size_t kHeadLength = 40;
constexpr std::size_t kTailLength = 20;

/// The last `count` code points of UTF-8 text.
std::string Utf8Right(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    while (at > 0 && count > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) --count;
    }
    return text.substr(at);
}

}  // namespace

std::string TDBReader::GetDescription() const {
    if (sourceKind_ == "Query") {
        if (Utf8Length(sqlText_) <= kLongStatement) return "From Query: " + sqlText_;
        return "From Query: " + Utf8Left(sqlText_, kHeadLength) + "   ......   " + Utf8Right(sqlText_, kTailLength);
    }
    if (schemaName_.empty()) return "From Table: " + tableName_;
    return "From Table: " + schemaName_ + "." + tableName_;
}

std::string TDBReader::GetBadFileName() const {
    std::string folder = DocumentsFolder();
    std::error_code error;
    CreateOwnerOnlyFolders(folder, error);
    if (error) throw EStilbrook("Cannot create \"" + folder + "\"");
    std::string database = connection_ != nullptr ? connection_->DatabaseName() : "";
    if (sourceKind_ == "Query") return folder + TBadFileName::ForQuery(database, tableName_);
    return folder + TBadFileName::ForTable(database, schemaName_, tableName_);
}

}  // namespace stilbrook
