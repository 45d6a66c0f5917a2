/*
 * Builds decimal text alike for every reader. fixedPoint() renders a scaled integer, and decimal()
 * normalises a number that is already text. Both trim trailing fraction zeros through
 * withoutTrailingZeros(), and decimal() never writes "-0".
 */
#include "SourceValues.h"

namespace vek {

namespace {

// Only text with a point loses zeros: "100" stays, "1.500" gives "1.5", "2.00" gives "2".
QString withoutTrailingZeros(QString s)
{
    if (!s.contains(u'.'))
        return s;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace

QString SourceValues::fixedPoint(qint64 units, int scale)
{
    const bool negative = units < 0;
    // The magnitude as unsigned: -2^63 has no positive qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Zeros are put in front until a digit stands before the point: (5, 3) gives "0005", then
        // "0.005".
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale, u'.');
    }
    digits = withoutTrailingZeros(digits);
    return negative && digits != QLatin1String("0") ? u'-' + digits : digits;
}

// A leading sign is removed and the rest is split at the first point. Both sides may hold only
// ASCII digits, so "1e5", "1,000" or a second point give empty text. Leading zeros go and a
// missing whole part becomes 0: "-.50" gives "-0.5", and "-0.00" gives "0".
QString SourceValues::decimal(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    for (const QString &part : {whole, fraction}) {
        for (QChar c : part) {
            if (!c.isDigit() || c.unicode() > 127)
                return {};
        }
    }
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = withoutTrailingZeros(fraction.isEmpty() ? whole : whole + u'.' + fraction);
    return negative && out != QLatin1String("0") ? u'-' + out : out;
}

} // namespace vek
