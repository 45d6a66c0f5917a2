/*
 * Converts a StoredFont to and from the bar-separated text of layouts, and derives the point size
 * applied to controls. decode finds the six parts by scanning, parses the five numbers with
 * LayoutText::parseInt, and reads the style letters after them. encode writes the parts back in
 * the same order.
 */
#include "StoredFont.h"

#include "LayoutText.h"

#include <QtMath>
#include <algorithm>
#include <cstdlib>

namespace vek {

namespace {

constexpr int kMaxPoints = 1000;

bool styleOn(QStringView letters, qsizetype i)
{
    // A missing letter, as in a short text, counts as off.
    return i < letters.size() && letters[i] == u'y';
}

QChar letter(bool on)
{
    return on ? u'y' : u'n';
}

} // namespace

std::optional<StoredFont> StoredFont::decode(QStringView text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QStringView parts[6];
    qsizetype pos = 0;
    // A part missing at the text's end stays empty, which makes its number fail to parse.
    for (QStringView &part : parts) {
        while (pos < text.size() && text[pos] == u'|')
            ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] != u'|')
            ++pos;
        part = text.mid(start, pos - start);
    }
    const std::optional<int> color = LayoutText::parseInt(parts[0]);
    const std::optional<int> height = LayoutText::parseInt(parts[1]);
    const std::optional<int> pitch = LayoutText::parseInt(parts[3]);
    const std::optional<int> ppi = LayoutText::parseInt(parts[4]);
    const std::optional<int> size = LayoutText::parseInt(parts[5]);
    if (!color || !height || !pitch || !ppi || !size)
        return std::nullopt;
    StoredFont f;
    f.color = WinColor(*color);
    f.height = *height;
    f.face = parts[2].toString();
    f.pitch = *pitch;
    f.pixelsPerInch = *ppi;
    f.size = *size;
    // pos stops on the "|" after the size, and the letters start one past it. Without that bar, no
    // style is on.
    const QStringView letters = pos < text.size() ? text.mid(pos + 1, 4) : QStringView();
    f.bold = styleOn(letters, 0);
    f.italic = styleOn(letters, 1);
    f.underline = styleOn(letters, 2);
    f.strikeOut = styleOn(letters, 3);
    return f;
}

QString StoredFont::encode() const
{
    QString name = face;
    name.remove(u'|');
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    if (name.trimmed().isEmpty())
        name = defaultFace();
    // Joined, not arg(): a face may hold "%1".
    const QChar bar = u'|';
    return QString::number(color.value()) + bar + QString::number(height) + bar + name + bar
           + QString::number(pitch) + bar + QString::number(pixelsPerInch) + bar + QString::number(size) + bar
           + letter(bold) + letter(italic) + letter(underline) + letter(strikeOut);
}

int StoredFont::pointSize() const
{
    qint64 points = size;
    // Example: height -16 at 96 ppi with no size gives (16*72+48)/96 = 12 points. The sign of the
    // height is dropped.
    if (points <= 0 && height != 0) {
        // A pixels-per-inch of zero or less would divide by zero, so 96 is used instead.
        const qint64 ppi = pixelsPerInch > 0 ? pixelsPerInch : 96;
        points = (std::llabs(qint64(height)) * 72 + ppi / 2) / ppi;
    }
    if (points <= 0)
        return 0;
    return int(std::clamp<qint64>(points, 1, kMaxPoints));
}

void StoredFont::setPointSize(int points)
{
    size = points;
    pixelsPerInch = 96;
    // Example: 12 points give a height of -16; the negative sign marks a character height.
    height = -qRound(points * 96.0 / 72.0);
}

} // namespace vek
