#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vek {

enum class TextEncoding { Utf8, Utf8Bom, Gb18030 };

// Text that comes from outside (settings file, layout text, definition files, text
// imports): old files are GBK, new ones UTF-8, and the bytes do not always say which.
// Every reader decides through detect(), so that they all read a file alike.
class OutsideText {
public:
    // A UTF-8 BOM means UTF-8; bytes that are not UTF-8 are GB18030 (GBK's superset).
    // Bytes valid both ways (930 GB2312 hanzi, 系 统 学 校 among them, are byte pairs
    // that are also UTF-8) are read the way whose non-ASCII characters are more often
    // plausible text: CJK ideographs and CJK punctuation, for GB18030 only those of
    // GB2312 (the rare ones are what UTF-8 bytes turn into). Latin-1 letters in UTF-8 are
    // GB2312 hanzi too and count neither way. Nothing when the bytes do not tell (plain
    // ASCII, a tie).
    static std::optional<TextEncoding> evidence(const QByteArray &bytes);
    // evidence(), UTF-8 when the bytes do not tell.
    static TextEncoding detect(const QByteArray &bytes);
    // The text of bytes in encoding, without a leading BOM.
    static QString decode(const QByteArray &bytes, TextEncoding encoding);
    static QString decode(const QByteArray &bytes) { return decode(bytes, detect(bytes)); }
    // The lines of a text: CR LF, LF and a CR alone all end one.
    static QStringList lines(const QString &text);

    static bool isValidUtf8(const QByteArray &bytes);
};

} // namespace vek
