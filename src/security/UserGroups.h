#pragma once

#include "platform/AppContext.h"

#include <QString>
#include <QStringList>

namespace vek {

class TDModule;

// The group names of usys_usergroup as system users maintain them. Names compare
// without regard to case or surrounding blanks and fit the users' group column. A
// rename carries over to the users in the group, in one transaction; a delete leaves
// the users' group text as it is (the editor takes any group text anyway).
class UserGroups {
public:
    static constexpr int kNameWidth = 20;

    UserGroups(TDModule &db, const CurrentUser &actor) : m_db(db), m_actor(actor) {}

    // In pinyin order. Throws DbError.
    QStringList names() const;
    // Throw PermissionDenied unless the actor is a system user, UserRefused (empty name,
    // too long, exists) for the rules, DbError on failure (nothing is changed then).
    void add(const QString &name);
    void rename(const QString &from, const QString &to);
    void remove(const QString &name);

private:
    QString checkName(const QString &name, const QString &except) const;
    void ensureTable();

    TDModule &m_db;
    CurrentUser m_actor;
};

} // namespace vek
