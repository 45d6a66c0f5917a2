/*
 * Reads and writes form definition files. These are INI-style text of at most kMaxSize bytes: one
 * or more section headers, nothing but key lines under them, and blank or comment lines anywhere.
 * Both read and write apply the isDefinition test. write refuses to overwrite an existing
 * non-empty file that fails it, encodes in GB18030, and commits through QSaveFile, so a failed
 * save leaves the old file in place.
 */
#include "DefinitionFile.h"

#include "LayoutText.h"

#include "platform/AppPaths.h"
#include "platform/OutsideText.h"
#include "platform/VekError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

namespace vek {

// Control characters and reserved path characters become '_', the result is trimmed, cut to 100
// characters and stripped of leading dots. For example, "a/b" gives "a_b.vek", and a blank title
// gives "form.vek".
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
    // The forms folder is created on demand, and the mkpath result is not checked.
    QDir().mkpath(dir.path());
    return dir.filePath(fileNameFor(title));
}

bool DefinitionFile::isDefinition(const QByteArray &bytes)
{
    // A NUL byte marks binary content, which is rejected before decoding.
    if (bytes.contains('\0'))
        return false;
    const LayoutText text = LayoutText::fromText(OutsideText::decode(bytes));
    bool headerSeen = false;
    for (const IniDocument::Line &line : text.document().lines) {
        const QByteArray trimmed = IniDocument::trimBlanks(line.text);
        // Blank and comment lines are skipped. Any other line must be a section, or a key under an
        // earlier section.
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
    // Reading one byte past the limit shows an oversized file without reading all of it.
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (bytes.size() > kMaxSize || !isDefinition(bytes))
        throw VekError(QStringLiteral("文件") + path + QStringLiteral("不是窗体定义文件!"));
    return OutsideText::decode(bytes);
}

void DefinitionFile::write(const QString &path, const QString &text)
{
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw VekError(QStringLiteral("无法读取文件") + path + QStringLiteral(": ") + existing.errorString());
        const QByteArray bytes = existing.read(kMaxSize + 1);
        // An existing empty file may be overwritten.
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
