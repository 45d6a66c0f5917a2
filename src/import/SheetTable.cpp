/*
 * Turns a worksheet's cells into a typed table by reading the sheet twice through the Opener. The
 * first pass skips leading empty rows and takes the first non-empty row as the header. It then
 * counts the remaining non-empty rows and ORs each column's cell types into a bit mask. The second
 * pass is kept open in m_source and feeds next(), where convert() coerces each cell to the kind
 * its column's mask chose. The Opener must yield the same rows on each call, since the kinds and
 * count from the first pass are applied to the second.
 */
#include "SheetTable.h"

#include <QDateTime>
#include <cmath>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

// Bits ORed per column, one per cell type met, so a column's mask is a single bit only when all
// its cells agree.
enum Seen : unsigned { Integral = 1, Fraction = 2, Bool = 4, Day = 8, Moment = 16, Clock = 32, Text = 64 };

// A whole double below the fixed limit counts as Integral, so 3.0 gives Integral, while 3.5 and
// 1e300 give Fraction; strings and any unlisted type give Text.
unsigned seenOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double x = v.toDouble();
        return std::trunc(x) == x && std::fabs(x) < 9007199254740992.0 ? Integral : Fraction;
    }
    case QMetaType::Bool: return Bool;
    case QMetaType::QDate: return Day;
    case QMetaType::QDateTime: return Moment;
    case QMetaType::QTime: return Clock;
    default: return Text;
    }
}

// An empty string counts as empty; a row with no cells at all is empty too, since all_of over
// nothing is true.
bool isEmptyRow(const QVariantList &cells)
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const QVariant &v) {
        return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    });
}

} // namespace

SheetTable::SheetTable(const QString &name, Opener open) : m_name(name)
{
    auto first = open();
    QVariantList header;
    while (first->next(header) && isEmptyRow(header))
        header.clear();
    QList<unsigned> seen;
    QVariantList cells;
    while (first->next(cells)) {
        if (isEmptyRow(cells))
            continue;
        ++m_rows;
        // Rows may differ in length, so the masks grow to the widest record, with new columns
        // starting at 0 (nothing seen).
        if (seen.size() < cells.size())
            seen.resize(cells.size(), 0);
        for (int i = 0; i < cells.size(); ++i) {
            if (cells[i].isValid())
                seen[i] |= seenOf(cells[i]);
        }
    }
    // The first reader is released before the second one is opened.
    first.reset();
    // A data column without a header cell still gets a field, and a headed column with no data
    // keeps mask 0 and falls to Text.
    const qsizetype width = qMax(header.size(), seen.size());
    for (int i = 0; i < width; ++i) {
        SourceField f;
        // Header cells go through textOf(), so a numeric header 2020.0 gives "2020"; a blank third
        // header gives "F3".
        f.name = textOf(header.value(i)).trimmed();
        if (f.name.isEmpty())
            f.name = QStringLiteral("F%1").arg(i + 1);
        const unsigned s = seen.value(i);
        // Integral|Fraction becomes Float and Day|Moment becomes DateTime; any other mix, such as
        // Integral|Text or Bool|Day, becomes Text.
        if (s == Integral)
            f.kind = Kind::Integer;
        else if (s && !(s & ~(Integral | Fraction)))
            f.kind = Kind::Float;
        else if (s == Bool)
            f.kind = Kind::Boolean;
        else if (s == Day)
            f.kind = Kind::Date;
        else if (s && !(s & ~(Day | Moment)))
            f.kind = Kind::DateTime;
        else if (s == Clock) {
            // Only a column of nothing but times is timeOnly; times mixed with dates become Text.
            f.kind = Kind::DateTime;
            f.timeOnly = true;
        } else
            f.kind = Kind::Text;
        m_fields << f;
    }

    // The header skip below repeats the first pass, so records start at the same row.
    m_source = open();
    // Past the header again.
    while (m_source->next(cells) && isEmptyRow(cells))
        cells.clear();
}

// Empty rows are skipped as in the first pass, so the rows given match m_rows; cells a row lacks
// come as invalid QVariants and so as NULL.
bool SheetTable::next(QVariantList &row)
{
    QVariantList cells;
    do {
        if (!m_source->next(cells))
            return false;
    } while (isEmptyRow(cells));
    row.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        row << convert(cells.value(i), m_fields[i]);
    return true;
}

QString SheetTable::textOf(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double x = cell.toDouble();
        if (std::trunc(x) == x && std::fabs(x) < 9007199254740992.0)
            return QString::number(qlonglong(x));
        return QString::number(x, 'g', 15);
    }
    case QMetaType::Bool: return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return cell.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return cell.toString();
    }
}

// Integer truncates through qlonglong, which loses nothing since only whole cells reach it;
// DateTime lifts a QDate to midnight, so a Day|Moment column holds QDateTime throughout.
QVariant SheetTable::convert(const QVariant &cell, const SourceField &field) const
{
    if (!cell.isValid())
        return {};
    switch (field.kind) {
    case Kind::Integer: return qlonglong(cell.toDouble());
    case Kind::Float: return cell.toDouble();
    case Kind::Boolean: return cell.toBool();
    case Kind::Date: return cell.toDate();
    case Kind::DateTime:
        if (cell.typeId() == QMetaType::QDate)
            return QDateTime(cell.toDate(), QTime(0, 0));
        return cell;
    default: return textOf(cell);
    }
}

} // namespace vek
