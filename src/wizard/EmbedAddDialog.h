#pragma once

#include <optional>
#include <vector>

#include "embed/Embedding.h"

namespace stilbrook {

/// "Add...": lists the relationships the catalogue gives a node (field,
/// kind, table, join) in a dialog the desktop application registers as
/// "EmbedAddDlg", and answers the one the user took.
class TEmbedAddDialog {
public:
    /// Its grid's columns.
    enum TColumn { kField = 0, kKind = 1, kTable = 2, kJoin = 3 };

    /// The position in `offered` of the one taken; none when cancelled.
    static std::optional<std::size_t> Choose(const std::vector<TEmbedding>& offered, const std::string& table);
    /// "one-to-many [ ]" and the like, as the list says each kind.
    static std::string KindText(TEmbedding::TKind kind);
};

}  // namespace stilbrook
