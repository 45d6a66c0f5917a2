/*
 * Interprets one detail link's field pairs and builds the SQL condition that picks a master
 * record's details. mode() classifies the pairs by their trimmed text. masterFields and
 * detailFields return fields only in Linked mode, and condition() pairs the detail fields by
 * position with the master values.
 */
#include "DetailLink.h"

#include "platform/DbError.h"
#include "platform/SqlDialect.h"

namespace vek {

DetailLink::Mode DetailLink::mode() const
{
    const bool m1 = !masterField1.trimmed().isEmpty(), d1 = !detailField1.trimmed().isEmpty();
    const bool m2 = !masterField2.trimmed().isEmpty(), d2 = !detailField2.trimmed().isEmpty();
    if (!m1 && !d1 && !m2 && !d2)
        return Mode::Whole;
    // The first pair must be complete, and the second either complete or empty. M1=A, D1=B, M2=C
    // with D2 empty, for example, is Invalid.
    if (m1 && d1 && m2 == d2)
        return Mode::Linked;
    return Mode::Invalid;
}

QStringList DetailLink::linkedFields(const QString &first, const QString &second) const
{
    if (mode() != Mode::Linked)
        return {};
    QStringList f{first.trimmed()};
    if (!second.trimmed().isEmpty())
        f << second.trimmed();
    return f;
}

QStringList DetailLink::masterFields() const
{
    return linkedFields(masterField1, masterField2);
}

QStringList DetailLink::detailFields() const
{
    return linkedFields(detailField1, detailField2);
}

bool DetailLink::isFile() const
{
    const QString t = table.trimmed().toLower();
    return t.endsWith(QLatin1String(".dbf")) || t.endsWith(QLatin1String(".db"));
}

Condition DetailLink::condition(const SqlDialect &d, const QVariantList &values) const
{
    const QStringList fields = detailFields();
    // The counts must match, so two linked fields with one value throw.
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("子表关联项与主表值的个数不符"));
    QList<Condition> parts;
    for (int i = 0; i < fields.size(); ++i) {
        const QString quoted = d.quoteExactIdent(fields[i]); // refuses a name it cannot quote
        // One NULL value makes the whole condition match nothing, even when the other values are
        // set.
        if (values[i].isNull())
            return Condition::never();
        // Each equality binds its value under a freshly made parameter name, so the parts can be
        // combined by allOf.
        const QString p = Condition::freshParam();
        parts << Condition(quoted + " = " + p, QVariantMap{{p, values[i]}});
    }
    return Condition::allOf(parts);
}

QString DetailLink::storedField(const QString &text)
{
    // An empty box is stored as a single space; mode() trims it back to empty when the row is
    // read.
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text.trimmed();
}

} // namespace vek
