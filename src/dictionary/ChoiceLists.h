#pragma once

#include "DictionaryKey.h"

#include <QList>
#include <QString>

namespace vek {

class TDModule;

// The choice lists (Range) of one dictionary key, one page a field, and the lookup tables
// (FromTable) the fields of a resource draw from. Keys compare as DictionaryKey's do.
class ChoiceLists {
public:
    struct Page {
        QString field;   // EField
        QString caption; // CField, or the field name when blank
        QString range;   // one choice a line
    };
    struct CodeTable {
        QString field; // EField
        QString table; // the lookup table as the library spells it
    };

    explicit ChoiceLists(TDModule &db) : m_db(db) {}

    // Whose rows the list window of a record set edits: the resource title when it has
    // rows, else the physical table; empty when neither has any. Throws DbError.
    QString keyOf(const DictionaryKey &key);
    // Rows with a list, and the rows made for lists (neither Range nor Type), in id order.
    QList<Page> pages(const QString &key);
    // Writes every page's list in one transaction: all or nothing. Throws DbError.
    void save(const QString &key, const QList<Page> &pages);

    // The fields of key with a lookup table, in id order; lookups to a table the library
    // does not have go to missing (as "field: table"). Throws DbError.
    QList<CodeTable> codeTables(const QString &key, QStringList *missing = nullptr);

private:
    TDModule &m_db;
};

} // namespace vek
