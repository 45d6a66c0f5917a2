#pragma once

#include "platform/ColumnInfo.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace vek {

class RecordSet;
class TDModule;
struct LookupSource;

// Fills a form's record from a lookup row: every column of the row that the record has
// too, except the lookup's auto numbers and owner stamps (UserID, ShareMemo), and only
// into fields the user may write (writable, compared without regard to case).
namespace LookupCopy {

// The record's fields a row of a table with sourceColumns may fill.
QStringList copyableFields(const ColumnList &sourceColumns, const RecordSet &rs, const QStringList &writable);

// Copies row (a row of a table with sourceColumns) into rs, which must be editing.
// Returns the fields set.
QStringList apply(const QSqlRecord &row, const ColumnList &sourceColumns, RecordSet &rs, const QStringList &writable);

// Copies the row of source.fromTable that holds chosen (an item of the field's list: a
// "code|name" item by its trimmed code in the code column, a plain value in the one
// column named) into rs. Returns the fields set; none when no row holds it. Throws
// DbError when the table or column does not exist.
QStringList copyMatchingRow(TDModule &db, const LookupSource &source, const QString &chosen, RecordSet &rs,
                            const QStringList &writable);

} // namespace LookupCopy

} // namespace vek
