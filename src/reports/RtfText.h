#pragma once

#include <QByteArray>
#include <QString>

namespace vek {

// Reads the text of an RTF file into HTML a text document can show: paragraphs, line
// breaks, tabs, bold, italic and underline, characters by code page (936 is GBK) or by
// \u number. Tables of fonts, colours and styles, pictures and other hidden groups are
// skipped; what the reader does not know is left out, never shown as control words.
class RtfText {
public:
    static QString toHtml(const QByteArray &rtf);
    static bool looksLikeRtf(const QByteArray &bytes) { return bytes.trimmed().startsWith("{\\rtf"); }
};

} // namespace vek
