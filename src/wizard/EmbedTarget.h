#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// One collection the embedded tables page shapes: its name as the
/// session's embeddings name it (empty for a session of one collection),
/// the name shown, the table its documents are made of, that table's
/// fields as its field map stores them (and the column of each), and the
/// session's item that fills it.
struct TEmbedTarget {
    std::string Collection;
    std::string Shown;
    std::string Schema;
    std::string Table;
    std::vector<std::string> Fields;
    std::vector<std::string> Columns;
    int Item = 0;
};

}  // namespace stilbrook
