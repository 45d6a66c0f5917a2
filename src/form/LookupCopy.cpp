/*
 * Copies the columns of a lookup table's row into a form's RecordSet. copyableFields decides which
 * record fields qualify, and apply writes a row's values into them. copyMatchingRow finds the row
 * through FieldDictionary::FillFromLookup and hands the filled record to apply.
 */
#include "LookupCopy.h"

#include "ChoiceItems.h"

#include "dictionary/FieldDictionary.h"
#include "platform/DbError.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"

#include <QSqlField>

namespace vek::LookupCopy {

QStringList copyableFields(const ColumnList &sourceColumns, const RecordSet &rs, const QStringList &writable)
{
    QStringList out;
    for (const ColumnInfo &c : sourceColumns) {
        // Auto-increment columns and the UserID and ShareMemo columns never copy; the names
        // compare without regard to case.
        if (c.autoIncrement || c.name.compare("UserID", Qt::CaseInsensitive) == 0
            || c.name.compare("ShareMemo", Qt::CaseInsensitive) == 0)
            continue;
        const int i = rs.columnIndex(c.name);
        if (i >= 0 && writable.contains(c.name, Qt::CaseInsensitive))
            out << rs.columns().at(i).name;
    }
    return out;
}

QStringList apply(const QSqlRecord &row, const ColumnList &sourceColumns, RecordSet &rs, const QStringList &writable)
{
    QStringList set;
    for (const QString &f : copyableFields(sourceColumns, rs, writable)) {
        const int i = row.indexOf(f);
        // A field the row lacks is skipped, and the record keeps its value.
        if (i < 0)
            continue;
        rs.setValue(f, row.value(i));
        set << f;
    }
    return set;
}

QStringList copyMatchingRow(TDModule &db, const LookupSource &source, const QString &chosen, RecordSet &rs,
                            const QStringList &writable)
{
    const QString table = db.actualTableName(source.fromTable.trimmed());
    if (table.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(source.fromTable));
    const ColumnList columns = db.columns(table);
    const auto item = ChoiceItems::split(chosen);
    const int comma = source.fromFieldName.indexOf(',');
    // Only the text before the first comma names the lookup column: "Code,Name" searches Code.
    const QString column = comma < 0 ? source.fromFieldName : source.fromFieldName.left(comma);
    // A "code|name" item is matched by its trimmed code, while a plain value is used exactly as
    // chosen.
    const QString value = item ? item->code.trimmed() : chosen;

    // An empty record with one field per copyable column, for FillFromLookup to fill from the
    // matching row.
    QSqlRecord target;
    const QStringList fields = copyableFields(columns, rs, writable);
    for (const QString &f : fields)
        target.append(QSqlField(f));
    FieldDictionary dict(db);
    if (!dict.FillFromLookup(table, column, value, target))
        return {};
    return apply(target, columns, rs, writable);
}

} // namespace vek::LookupCopy
