#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

class TDModule;

// One secondary index of a table in terms both engines make again: plain columns in key
// order, each ascending or descending, unique or not.
struct TableIndex {
    QString name;        // as the engine spells it (see LibraryCopy for the server's spelling)
    QStringList columns; // as the table spells them
    QList<bool> descending;
    bool unique = false;
    // Made by the engine for a UNIQUE constraint, under a name the user never chose.
    bool fromConstraint = false;

    bool operator==(const TableIndex &o) const = default;
};
using IndexList = QList<TableIndex>;

class TableIndexes {
public:
    // The indexes of a table but its primary key, by name. Indexes on expressions, partial
    // ones, and those with another collation or access method than the engine's plain
    // one are left out: they have no counterpart that means the same on the other
    // engine. table as the engine spells it. Throws DbError.
    static IndexList read(TDModule &db, const QString &table);
};

} // namespace vek
