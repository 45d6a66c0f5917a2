/*
 * Computes a grid's footer values (sums, averages, counts) in one SELECT over a table and filter,
 * and formats them for display. The terms are written in sum, average, count order and read back
 * by position in that same order, so the two sets of loops must stay in step.
 */
#include "FooterValues.h"

#include "TableNames.h"

#include "platform/Query.h"
#include "platform/TDModule.h"

#include <cmath>

namespace vek {

namespace {

// Gives null for NULL or non-numeric results. With wholeAllowed, integer types and numeric text
// without "." or exponent come back as qlonglong: "1200" gives 1200, but "12.50" gives 12.5. Below
// 9e15 a double still holds every whole number exactly.
QVariant asNumber(const QVariant &v, bool wholeAllowed)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toString().toDouble(&ok); // PostgreSQL sends numeric as text
    if (!ok)
        return {};
    if (wholeAllowed) {
        const QMetaType::Type t = QMetaType::Type(v.metaType().id());
        const bool wholeType = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
                               || t == QMetaType::ULongLong;
        // A numeric sent as text is whole when it has no fraction part.
        const bool wholeText = t == QMetaType::QString && !v.toString().contains('.')
                               && !v.toString().contains('e', Qt::CaseInsensitive) && std::fabs(d) < 9e15;
        if (wholeType)
            return QVariant(v.toLongLong());
        if (wholeText)
            return QVariant(qlonglong(std::llround(d)));
    }
    return d;
}

} // namespace

FooterResult ComputeFooters(TDModule &db, const QString &table, const Condition &where, const FooterRequest &req)
{
    // An empty request returns before TableNames is built, so it makes no database call.
    if (req.isEmpty())
        return {};
    return ComputeFooters(db, TableNames(db, table), where, req);
}

FooterResult ComputeFooters(TDModule &db, const TableNames &names, const Condition &where, const FooterRequest &req)
{
    FooterResult result;
    if (req.isEmpty())
        return result;
    const SqlDialect &d = db.dialect();
    auto arg = [&](const QString &field) { return d.numericValue(names.field(field)); };
    QStringList terms;
    for (const QString &f : req.sum)
        terms << "SUM(" + arg(f) + ")"; // and a sum of whole numbers stays whole
    for (const QString &f : req.average)
        terms << "AVG(" + arg(f) + ")";
    for (const QString &f : req.count)
        terms << "COUNT(" + arg(f) + ")";
    QString sql = "SELECT " + terms.join(", ") + " FROM " + names.table();
    if (!where.isEmpty())
        sql += " WHERE " + where.sql();

    Query q(db);
    q.prepare(sql);
    q.bind(where.binds());
    q.exec();
    // With no result row every map stays empty, and FooterText shows each missing value as blank.
    if (!q.next())
        return result;
    int i = 0;
    for (const QString &f : req.sum)
        result.sum.insert(f, asNumber(q.value(i++), true));
    for (const QString &f : req.average)
        result.average.insert(f, asNumber(q.value(i++), false));
    // COUNT is read as a whole number.
    for (const QString &f : req.count)
        result.count.insert(f, QVariant(q.value(i++).toLongLong()));
    return result;
}

// Whole numbers print without decimals ("1200") and anything else with two ("12.50"); null prints
// as empty.
QString FooterText(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QMetaType::Type t = QMetaType::Type(value.metaType().id());
    if (t == QMetaType::LongLong || t == QMetaType::Int)
        return QString::number(value.toLongLong());
    return QString::number(value.toDouble(), 'f', 2);
}

} // namespace vek
