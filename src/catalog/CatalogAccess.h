#pragma once

#include <QString>
#include <QStringList>

namespace vek {

class TDModule;

// What a connected database offers the program: a catalog it may use, none, or one the
// connected role may not use. On the server the engine's own catalog is asked, since
// the information schema hides the tables a role has no rights on.
struct CatalogAccess {
    enum class State { Usable, Absent, NotPermitted };
    State state = State::Usable;
    bool hasTables = false;    // the database holds tables besides a catalog
    bool mayCreate = true;     // the role may create tables (the catalog) here
    QString role;              // on the server: who is connected
    QString schema;            // on the server: where the tables are
    QStringList missingRights; // NotPermitted: "usys_users (SELECT)", …

    // Plain words for the user: what is wrong with this database, and what would help.
    QString problemText(const QString &database) const;
    // "是否建立数据库应用?" for a database without a catalog that the role may create.
    QString establishQuestion(const QString &database) const;
};

// Throws DbError.
CatalogAccess InspectCatalogAccess(TDModule &db);

} // namespace vek
