#pragma once

#include <QIcon>

#include <array>

namespace stilbrook {

/// The node pictures of both trees, drawn once at start so they need no
/// icon theme; each tree keeps its own set. 0 the server's database, 1 and 2 the folders, 3 a table or
/// collection, 4 a view.
class TTreeIcons {
public:
    enum TKind { Database = 0, Folder = 1, SecondFolder = 2, Table = 3, View = 4, Collection = 5 };

    TTreeIcons();
    const QIcon& Icon(TKind kind) const { return icons_.at(static_cast<std::size_t>(kind)); }

private:
    std::array<QIcon, 6> icons_;
};

}  // namespace stilbrook
