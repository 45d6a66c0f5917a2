#pragma once

#include "platform/TDModule.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vek {

class IniFile;

// A whole library, catalog and user tables with their rows, copied from one engine to
// the other: a .vek file to a PostgreSQL database and back. Column kinds, keys, NOT NULL,
// identity columns and where their sequences stand, the defaults both engines read
// alike, secondary indexes (unique or not) and the letter case of table and index names
// are carried over; the catalog tables are made as the target engine makes them.
// Everything lands in one transaction of the target and each table's rows are counted
// before it commits, so a failure leaves the target as it was.
class LibraryCopy {
public:
    // "postgresql://[user[:password]@]host[:port]/database", "DATABASE" (the settings
    // file's server connection) or a .vek path. Nothing (and why in error) when the
    // text names none of them.
    static std::optional<ConnectionTarget> parseTarget(const QString &text, const IniFile &ini, QString *error);

    struct Result {
        QStringList tables; // in the order copied
        qint64 rows = 0;
    };
    // The table being copied and its rows so far; false cancels (nothing is written).
    using Progress = std::function<bool(const QString &table, qint64 rows)>;

    // Copies every table of from into to, which must hold none of them. Throws DbError;
    // returns nothing when cancelled. Both stay open.
    static std::optional<Result> copy(TDModule &from, TDModule &to, const Progress &progress = {});

    // The whole task: opens both sides (a new .vek file is written under another name
    // and gets its own only when complete; an existing one is never replaced), copies,
    // and reports through the messages returned. Throws DbError.
    static Result copyLibrary(const ConnectionTarget &from, const ConnectionTarget &to, const Progress &progress = {});

    // What the user is told when it worked.
    static QString doneMessage(const Result &r);
};

} // namespace vek
