#pragma once

#include "util/CalcExpression.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

class IniFile;

// What the view chooser ("自定义视图") edits, kept in the section of the resource title:
// the shown fields in order (FieldList, empty for all) and the calculated columns
// (CalcFieldCount, CalcField0 … as name ":" expression).
class ViewChoice {
public:
    struct Field {
        QString name;
        QString caption;
    };
    struct Item {
        QString field; // the name, so two fields of one caption stay apart
        QString caption;
        bool ticked = false;
        bool operator==(const Item &o) const = default;
    };

    // The chooser's list: the fields of fieldList first, in its order and ticked (names the
    // record source no longer has are dropped), then the other fields unticked. ShareMemo
    // and UserID are never offered; fields are those of the record source without auto
    // numbers.
    static QList<Item> items(const QString &fieldList, const QList<Field> &fields);

    static QList<CalcDef> readCalcs(const IniFile &ini, const QString &resourceTitle);

    // Why a calculated column cannot be stored under name, or empty. editing is the entry
    // being changed, -1 when one is added.
    static QString nameProblem(const QList<CalcDef> &calcs, const QString &name, int editing);
    static QString duplicateMessage() { return QStringLiteral("名字重复,请重新定义!"); }

    // Writes the ticked fields and the calculated columns; false when the file could not
    // be written. Entries beyond a smaller count stay in the file, unread.
    static bool write(IniFile &ini, const QString &resourceTitle, const QList<Item> &items, const QList<CalcDef> &calcs);
};

} // namespace vek
