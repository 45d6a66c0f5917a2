#pragma once

#include "platform/ColumnInfo.h"
#include "platform/SqlDialect.h"

#include <QHash>
#include <QString>

namespace vek {

class TDModule;

// A column's DEFAULT in the few forms both engines read alike: a number, a text, true or
// false, the current date-time or date. Anything else (functions, casts to other types,
// sequences) is not understood and is never carried: the target column then has no
// default rather than a guessed one.
struct ColumnDefault {
    enum class Kind { None, Number, Text, Boolean, CurrentTimestamp, CurrentDate };
    Kind kind = Kind::None;
    QString value; // the number as written, the text unquoted, "1"/"0" for true/false

    // What an engine's default expression (as its schema reports it) stands for.
    static ColumnDefault parse(const QString &expression, Engine engine);
    // The DEFAULT expression for such a column on the dialect, or empty when the value
    // does not fit the column (a text in a number column, a date-time in a number).
    QString render(const ColumnInfo &column, const SqlDialect &d) const;

    bool operator==(const ColumnDefault &o) const = default;
};

class ColumnDefaults {
public:
    // The default expressions of a table, as its schema reports them, by column name as
    // spelled there; columns without one are absent. table as the engine spells it.
    // Throws DbError.
    static QHash<QString, QString> read(TDModule &db, const QString &table);
};

} // namespace vek
