#pragma once

#include "dictionary/DictionaryKey.h"
#include "platform/ColumnInfo.h"
#include "platform/Condition.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace vek {

class TDModule;

// Finds the groups of records of one table that agree on a chosen set of fields, under
// the condition of the rows a window shows, and the records of one such group. Text is
// compared ignoring letter case, as the unique check compares it; NULL and the empty
// text are values of their own.
class DuplicateCheck {
public:
    // Offered at most: a window has room for this many check boxes.
    static constexpr int kMaxFields = 100;

    struct Field {
        QString name;
        QString caption;   // the dictionary's caption, else the name
        ColumnInfo::Kind kind = ColumnInfo::Kind::Text;
        bool checkable = true; // binary and memo fields cannot be compared
    };
    struct Group {
        QVariantList values; // one per grouping field, in their order
        qint64 count = 0;
    };

    // Reads the table's fields and their captions. Throws DbError.
    DuplicateCheck(TDModule &db, const QString &table, Condition rows, const DictionaryKey &key);

    const QString &table() const { return m_table; }
    const QList<Field> &fields() const { return m_fields; }

    // The groups of more than one record agreeing on the given fields (names among
    // fields(), checkable ones), largest first. Throws DbError.
    QList<Group> groups(const QStringList &fieldNames) const;
    // The records of one group: the window's rows that hold the group's values.
    Condition groupCondition(const QStringList &fieldNames, const Group &group) const;

private:
    const Field *field(const QString &name) const;

    TDModule &m_db;
    QString m_table;
    Condition m_rows;
    QList<Field> m_fields;
};

} // namespace vek
