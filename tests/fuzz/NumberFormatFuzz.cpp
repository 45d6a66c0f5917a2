// Fuzz target for the dictionary's number formats. Input lines: a value, a pattern (or a
// dictionary DisplayFormat sample), a Digit. Besides not failing, a pattern made of
// placeholders alone must show the value rounded to its decimals, grouped by three when
// it asks, and the edit text must read back as the very same number.
#include "FuzzCheck.h"
#include "dictionary/NumberFormat.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

using namespace vek;

namespace {

constexpr const char *kTarget = "NumberFormat";

// Placeholders, grouping and a point only, with at least one digit placeholder.
bool isPlain(const QString &pattern, int *decimals)
{
    static const QRegularExpression plain(QStringLiteral("^[0#,.]*[0#][0#,.]*$"));
    if (!plain.match(pattern).hasMatch())
        return false;
    const qsizetype point = pattern.indexOf(u'.');
    *decimals = point < 0 ? 0 : int(pattern.mid(point).count(u'0') + pattern.mid(point).count(u'#'));
    return true;
}

void checkPlain(double value, const QString &pattern, int decimals, const QString &shown)
{
    const auto where = [&] { return QStringLiteral("%1 with \"%2\" shows \"%3\"").arg(value, 0, 'g', 17).arg(pattern, shown); };
    static const QRegularExpression form(QStringLiteral("^-?(\\d*)(,\\d{3})*(\\.\\d+)?$"));
    const QRegularExpressionMatch m = form.match(shown);
    fuzz::check(m.hasMatch(), kTarget, where() + QStringLiteral(": not a number"));
    const bool grouped = !m.captured(2).isEmpty();
    if (grouped)
        fuzz::check(pattern.contains(u',') && m.captured(1).size() >= 1 && m.captured(1).size() <= 3, kTarget,
                    where() + QStringLiteral(": wrong grouping"));
    else if (pattern.contains(u','))
        fuzz::check(m.captured(1).size() <= 3, kTarget, where() + QStringLiteral(": digits not grouped"));
    if (decimals > 300)
        return; // past what a double can tell apart
    QString digits = shown;
    digits.remove(u',');
    // Read wider than a double: the largest ones round up past the largest double.
    const long double read = std::strtold(digits.toLatin1().constData(), nullptr);
    fuzz::check(!(read == 0 && shown.startsWith(u'-')), kTarget, where() + QStringLiteral(": a negative zero"));
    const long double slack = 0.5L * std::pow(10.0L, -decimals) * (1 + 1e-9L) + std::fabs(value) * 1e-14L;
    fuzz::check(std::fabs(read - value) <= slack, kTarget, where() + QStringLiteral(": wrong value"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzz::splitInput(data, size, 3);
    bool ok = false;
    const double value = parts.at(0).toDouble(&ok);
    const QString &pattern = parts.at(1);

    const QString shown = NumberFormat::format(value, pattern);
    if (std::isfinite(value)) {
        int decimals = 0;
        if (isPlain(pattern, &decimals))
            checkPlain(value, pattern, decimals, shown);

        const QString edit = NumberFormat::editText(value);
        const double back = edit.toDouble(&ok);
        fuzz::check(ok && back == value && !edit.contains(u'e', Qt::CaseInsensitive), kTarget,
                    QStringLiteral("%1 edits as \"%2\"").arg(value, 0, 'g', 17).arg(edit));
    }

    // A dictionary's sample and Digit, as stored.
    const QString sampled = NumberFormat::patternForSample(pattern, parts.at(2));
    fuzz::check(sampled.size() <= pattern.size() + 40, kTarget,
                QStringLiteral("the sample \"%1\" with Digit \"%2\" gives a pattern of %3 characters")
                    .arg(pattern, parts.at(2))
                    .arg(sampled.size()));
    NumberFormat::format(QVariant(parts.at(0)), sampled);
    return 0;
}
