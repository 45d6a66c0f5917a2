/*
 * Carries a record's values over to a new one: RememberForCopy reads the current row of a record
 * set into a map, and ApplyCopy later writes that map into the new row. Fields the database
 * numbers itself and the listed auto-numbered fields are left out, so the new record gets its own
 * numbers.
 */
#include "CopyRecord.h"

#include "platform/DbError.h"
#include "platform/RecordSet.h"

namespace vek {

namespace {

// Null, invalid, and empty byte or text values count as empty; zero and false do not.
bool isEmptyValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return true;
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().isEmpty();
    return false;
}

} // namespace

QVariantMap RememberForCopy(RecordSet &rs, const QStringList &autoNumberedFields)
{
    QVariantMap out;
    for (const ColumnInfo &c : rs.columns()) {
        if (c.autoIncrement)
            continue;
        // Names in the list are trimmed and compared ignoring case.
        const bool numbered = std::any_of(autoNumberedFields.begin(), autoNumberedFields.end(), [&](const QString &f) {
            return f.trimmed().compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (numbered)
            continue;
        // Binary columns are read as their size; a copy takes the bytes.
        out.insert(c.name, c.kind == ColumnInfo::Kind::Blob && RecordSet::hasBytes(rs.value(c.name))
                               ? QVariant(rs.bytes(c.name))
                               : rs.value(c.name));
    }
    return out;
}

void ApplyCopy(RecordSet &rs, const QVariantMap &values)
{
    // Empty values are skipped so the new record keeps its own, and a DbError on one field does
    // not stop the rest.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (isEmptyValue(it.value()))
            continue;
        try {
            rs.setValue(it.key(), it.value());
        } catch (const DbError &) {
            // A field the new record lacks or refuses keeps its own value.
        }
    }
}

} // namespace vek
