#pragma once

#include "platform/AppContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vek {

class TDModule;

// The operation log, usys_log, as its viewer reads and clears it. System users see and
// may delete every entry; anyone else sees only their own entries, newest first, and
// deletes nothing. The entries shown can be narrowed to one resource title.
class LogBook {
public:
    LogBook(TDModule &db, const CurrentUser &user) : m_db(db), m_user(user) {}

    // The tree's root: every entry shown.
    static QString allEntries() { return QStringLiteral("全部记录"); }

    // Titles to narrow by: every resource title for a system user, else those of the
    // resources the user owns. Throws DbError.
    QStringList titles() const;

    // The entries shown for title (allEntries() or empty: no narrowing): the condition
    // over usys_log with its bound values, and the order.
    struct View {
        QString condition;
        QVariantMap binds;
        QString orderBy;
    };
    View view(const QString &title = {}) const;
    // The numbers (编号) of the entries of view, in its order. Throws DbError.
    QList<qint64> numbers(const View &view) const;

    bool mayDelete() const { return m_user.isSystemUser(); }
    // Throw PermissionDenied unless mayDelete(), DbError on failure.
    void deleteEntry(qint64 number);
    // Every entry of view, in one transaction; returns how many.
    int deleteAll(const View &view);

private:
    TDModule &m_db;
    CurrentUser m_user;
};

} // namespace vek
