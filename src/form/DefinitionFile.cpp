#include "DefinitionFile.h"

#include "LayoutText.h"

#include "platform/AppPaths.h"
#include "platform/VekError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vek {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// How many of a decoding's non-ASCII characters are plausible text.
struct Score {
    qint64 plausible = 0;
    qint64 total = 0;
    bool above(const Score &o) const { return plausible * o.total > o.plausible * total; }
};

bool isLatin1Letter(char32_t c)
{
    return c >= 0x80 && c <= 0xFF;
}

Score utf8Score(const QString &text)
{
    Score s;
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80 || isLatin1Letter(c)) // Latin-1 letters tell neither way
            continue;
        ++s.total;
        s.plausible += (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF5E)
                       || (c >= 0x2014 && c <= 0x2026);
    }
    return s;
}

// By byte pairs: GB2312's hanzi, punctuation and full-width rows count; the rarer codes
// are what UTF-8 bytes turn into when read as GB18030.
Score gbScore(const QByteArray &bytes)
{
    Score s;
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0; };
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = at(i), trail = at(i + 1);
        if (lead < 0x80) {
            ++i;
        } else if ((lead == 0xC2 || lead == 0xC3) && trail >= 0x80 && trail <= 0xBF) {
            i += 2; // a Latin-1 letter in UTF-8
        } else if (lead >= 0x81 && trail >= 0x30 && trail <= 0x39) {
            ++s.total;
            i += 4;
        } else if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
            ++s.total;
            s.plausible += trail >= 0xA1 && (lead == 0xA1 || lead == 0xA3 || (lead >= 0xB0 && lead <= 0xF7));
            i += 2;
        } else {
            ++s.total;
            ++i;
        }
    }
    return s;
}

QString fromGb18030(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString DefinitionFile::fileNameFor(const QString &title)
{
    QString name;
    for (const QChar c : title)
        name += c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c) ? QChar(u'_') : c;
    name = name.trimmed().left(100);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("form");
    return name + QStringLiteral(".vek");
}

QString DefinitionFile::defaultPath(const QString &title)
{
    const QDir dir(QDir(AppPaths::userDataDir()).filePath(QStringLiteral("forms")));
    QDir().mkpath(dir.path());
    return dir.filePath(fileNameFor(title));
}

QString DefinitionFile::decode(const QByteArray &bytes)
{
    if (bytes.startsWith(kBom))
        return QString::fromUtf8(bytes.mid(kBom.size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (utf8.hasError() || gbScore(bytes).above(utf8Score(asUtf8)))
        return fromGb18030(bytes);
    return asUtf8;
}

bool DefinitionFile::isDefinition(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    const LayoutText text = LayoutText::fromText(decode(bytes));
    bool headerSeen = false;
    for (const IniDocument::Line &line : text.document().lines) {
        const QByteArray trimmed = IniDocument::trimBlanks(line.text);
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (line.kind == IniDocument::LineKind::Section)
            headerSeen = true;
        else if (line.kind != IniDocument::LineKind::Key || !headerSeen)
            return false;
    }
    return headerSeen;
}

QString DefinitionFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VekError(QStringLiteral("无法读取文件") + path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (bytes.size() > kMaxSize || !isDefinition(bytes))
        throw VekError(QStringLiteral("文件") + path + QStringLiteral("不是窗体定义文件!"));
    return decode(bytes);
}

void DefinitionFile::write(const QString &path, const QString &text)
{
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw VekError(QStringLiteral("无法读取文件") + path + QStringLiteral(": ") + existing.errorString());
        const QByteArray bytes = existing.read(kMaxSize + 1);
        if (!bytes.isEmpty() && (bytes.size() > kMaxSize || !isDefinition(bytes)))
            throw VekError(QStringLiteral("文件") + path + QStringLiteral("不是窗体定义文件，不能覆盖!"));
    }
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VekError(QStringLiteral("无法保存文件") + path + QStringLiteral(": ") + file.errorString());
}

} // namespace vek
