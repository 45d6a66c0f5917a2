#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vek {

class DictionaryKey;
class TDModule;

// A list whose values depend on another field: choosing V in field gives the dependent
// field the distinct childColumn values of the fromTable rows whose source column holds V.
struct DependentRule {
    QString field;          // EField: the field chosen in
    QString fromTable;      // FromTable
    QString fromFieldName;  // FromFieldName: one column, or "code,name"
    QString childColumn;    // childField
    QString dependentField; // RField
};

// What the dependent field's control does with the values found.
struct DependentUpdate {
    QStringList items;            // a combo box's new items
    std::optional<QString> value; // the value the field takes, if any
};

namespace DependentLists {

// The rules of a resource's fields: dictionary rows (title, table, then public rows) with
// both RField and childField set; the first rule of a field wins. Throws DbError.
QList<DependentRule> read(TDModule &db, const DictionaryKey &key);

// The values for chosen, an item of the field's list. For a "code|name" item the code
// (trimmed) is looked for in the code column (the first of "code,name"); a plain value in
// the name column of "code,name", or in the one column named. Values are bound and names
// quoted; a table or column the library lacks throws DbError.
QStringList values(TDModule &db, const DependentRule &rule, const QString &chosen);

// A combo box takes the values as its items, and the field the one value when there is
// exactly one; an edit takes the first value, and keeps what it holds when there is none.
DependentUpdate forComboBox(const QStringList &values);
DependentUpdate forEdit(const QStringList &values);

} // namespace DependentLists

} // namespace vek
