#include "OutsideText.h"

#include <QStringDecoder>


namespace vek {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

struct Plausibility {
    int plausible = 0;
    int total = 0;
    // plausible / total, compared without division.
    bool above(const Plausibility &o) const
    {
        return qint64(plausible) * o.total > qint64(o.plausible) * total;
    }
};

// Latin-1 letters in UTF-8 (C2 or C3 and a continuation byte) are GB2312 hanzi byte pairs
// as well; a stored password is such bytes either way. They tell nothing.
bool latin1InUtf8(uchar lead, uchar trail)
{
    return (lead == 0xC2 || lead == 0xC3) && trail >= 0x80 && trail <= 0xBF;
}

bool plausibleCharacter(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF)      // CJK ideographs
           || (c >= 0x3000 && c <= 0x303F)   // CJK punctuation: 、。《》「」
           || (c >= 0xFF01 && c <= 0xFF5E)   // full-width forms: ，：（）
           || (c >= 0x2014 && c <= 0x2026);  // — ‘ ’ “ ” …
}

Plausibility asUtf8(const QByteArray &bytes)
{
    Plausibility p;
    const QString text = QString::fromUtf8(bytes);
    for (char32_t c : text.toUcs4()) {
        if (c < 0x100)
            continue;
        ++p.total;
        p.plausible += plausibleCharacter(c);
    }
    return p;
}

// GB18030 by its bytes: two-byte codes of GB2312's punctuation (row A1), full-width forms
// (row A3) and hanzi (rows B0 to F7) count; everything else outside ASCII does not.
Plausibility asGb18030(const QByteArray &bytes)
{
    Plausibility p;
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0; };
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        ++p.total;
        const uchar trail = at(i + 1);
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x30 && trail <= 0x39) {
            i += 4; // a four-byte code: never GB2312
            continue;
        }
        if (latin1InUtf8(lead, trail)) {
            --p.total;
            i += 2;
            continue;
        }
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
            const bool gb2312 = trail >= 0xA1 && (lead == 0xA1 || lead == 0xA3 || (lead >= 0xB0 && lead <= 0xF7));
            p.plausible += gb2312;
            i += 2;
            continue;
        }
        ++i;
    }
    return p;
}

} // namespace

bool OutsideText::isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // decode() is lazy: convert to run it
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

std::optional<TextEncoding> OutsideText::evidence(const QByteArray &bytes)
{
    if (bytes.startsWith(kBom))
        return TextEncoding::Utf8Bom;
    if (!isValidUtf8(bytes))
        return TextEncoding::Gb18030;
    const Plausibility utf8 = asUtf8(bytes);
    const Plausibility gb = asGb18030(bytes);
    if (utf8.total == 0 || gb.total == 0)
        return std::nullopt;
    if (gb.above(utf8))
        return TextEncoding::Gb18030;
    if (utf8.above(gb))
        return TextEncoding::Utf8;
    return std::nullopt;
}

TextEncoding OutsideText::detect(const QByteArray &bytes)
{
    return evidence(bytes).value_or(TextEncoding::Utf8);
}

QString OutsideText::decode(const QByteArray &bytes, TextEncoding encoding)
{
    const QByteArray body = bytes.startsWith(kBom) && encoding != TextEncoding::Gb18030 ? bytes.mid(kBom.size()) : bytes;
    if (encoding != TextEncoding::Gb18030)
        return QString::fromUtf8(body);
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(body);
}

QStringList OutsideText::lines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        out << text.mid(start, i - start);
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        out << text.mid(start);
    return out;
}

} // namespace vek
