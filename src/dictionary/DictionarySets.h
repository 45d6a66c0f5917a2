#pragma once

#include "platform/AppContext.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace vek {

class TDModule;

// The sets of dictionary rows the dictionary window chooses from its tree: every row,
// the public attributes (no TableName), or the rows of one resource title. Changing the
// rows of a set is for system users only.
class DictionarySets {
public:
    static QString allRows() { return QStringLiteral("全部属性"); }
    static QString publicRows() { return QStringLiteral("公有属性"); }

    DictionarySets(TDModule &db, const CurrentUser &user) : m_db(db), m_user(user) {}

    // The condition over usys_dict for the set named name, with its bound values.
    struct Filter {
        QString condition;
        QVariantMap binds;
    };
    static Filter filter(const QString &name);

    // Titles of the data forms and grid applications, for the tree. Throws DbError.
    QStringList titles() const;
    // Rows of the set. Throws DbError.
    int count(const QString &name) const;

    // Deletes every row of the set in one transaction and returns how many. Throw
    // PermissionDenied unless the user is a system user, DbError (nothing deleted).
    int deleteSet(const QString &name);
    // Gives a resource without rows one row per field of its table (only the fields its
    // field list names, when it has one): EField = CField = the field name, Type from the
    // column's kind, FieldSize when known, IsDefine 1, the bounds 0 and every flag false.
    // One transaction; returns the rows written.
    int createRows(const QString &title);

    // Whether a lookup can be read before it is saved: the table exists and is no catalog
    // table, the fields named are columns of it, and a statement, when given, is one
    // query only. Returns what is wrong, or nothing.
    std::optional<QString> lookupError(const QString &table, const QString &field, const QString &childField,
                                       const QString &statement) const;

private:
    void requireSystemUser() const;

    TDModule &m_db;
    CurrentUser m_user;
};

} // namespace vek
