/*
 * Keeps an INI file's lines in memory and writes each edit back by replacing the whole file. Every
 * public read or write first calls refresh. refresh compares a stat stamp with the one taken at
 * the last load or save, and reloads when they differ. A write edits a copy of the document
 * through storeValue or a removal loop, and only a successful save puts that copy and a new stamp
 * in m_doc and m_stamp. The encoding chosen for each file is kept in a mutex-guarded table shared
 * by all instances, and is used where the bytes alone decide nothing. Failures go through fail,
 * which records lastError and returns false.
 */
#include "platform/IniFile.h"

#include "platform/PasswordCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>

#include <sys/stat.h>

namespace vek {

namespace {

using Line = IniDocument::Line;
using LineKind = IniDocument::LineKind;

// The encoding each settings file was found in, for the whole run: another instance on
// the same file, or this one reading it again, keeps it where the bytes no longer tell.
QMutex g_decidedMutex;
// Keyed by absolute path, so a relative and an absolute spelling of one file share an entry.
QHash<QString, IniEncoding> g_decided;

// Returns nullopt when no instance has recorded an encoding for this file yet in this run.
std::optional<IniEncoding> decidedFor(const QString &path)
{
    QMutexLocker lock(&g_decidedMutex);
    const auto it = g_decided.constFind(QFileInfo(path).absoluteFilePath());
    return it == g_decided.constEnd() ? std::nullopt : std::optional<IniEncoding>(*it);
}

// Overwrites any earlier entry, so the latest evidence or save wins.
void remember(const QString &path, IniEncoding encoding)
{
    QMutexLocker lock(&g_decidedMutex);
    g_decided.insert(QFileInfo(path).absoluteFilePath(), encoding);
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    // A read failure here only sets lastError; the object then holds an empty document and a
    // default stamp.
    reload();
}

// Loads into locals and commits them only on success, so a failed read keeps the previous lines
// and stamp. Unlike refresh, it reads even when the stamp is unchanged.
bool IniFile::reload()
{
    IniDocument doc;
    FileStamp stamp;
    QString error;
    if (!load(&doc, &stamp, &error))
        return fail(error);
    m_doc = std::move(doc);
    m_stamp = stamp;
    m_lastError.clear();
    return true;
}

IniFile::Encoding IniFile::encoding() const
{
    // The result follows the file on disk: a replacement with differently encoded bytes is
    // re-parsed before the encoding is returned.
    refresh();
    return m_doc.encoding;
}

// ---- reading ------------------------------------------------------------------------

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    // A refresh failure is not returned here: the read answers from the last document that loaded.
    refresh();
    const int i = m_doc.findKey(section, key);
    if (i < 0)
        return def;
    const Line &line = m_doc.lines.at(i);
    return IniDocument::decode(line.text.mid(line.valueStart, line.valueEnd - line.valueStart),
                               m_doc.encoding);
}

QByteArray IniFile::rawValue(const QString &section, const QString &key) const
{
    refresh();
    const int i = m_doc.findKey(section, key);
    if (i < 0)
        return {};
    const Line &line = m_doc.lines.at(i);
    QByteArray bytes = line.text.mid(line.valueStart, line.valueEnd - line.valueStart);
    if (bytes.isNull())
        bytes = QByteArray(""); // present but empty is not absent
    return bytes;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    refresh();
    return m_doc.findKey(section, key) >= 0;
}

bool IniFile::containsSection(const QString &section) const
{
    refresh();
    return m_doc.findSection(section) >= 0;
}

// Decimal is tried first, so "-5" and "+5" are ints. Only when that fails is a "0x" or "$" prefix
// stripped and the rest read as hex. Example: "$FF00000F" fails toInt, "FF00000F" gives
// 4278190095, and the cast returns -16777201.
int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    const QString text = value(section, key);
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (ok)
        return n;
    QStringView hex;
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        hex = QStringView(text).mid(2);
    else if (text.startsWith(u'$'))
        hex = QStringView(text).mid(1);
    // A bare "0x" or "$" leaves nothing to parse and falls through to def.
    if (!hex.isEmpty()) {
        // Colours are 32-bit patterns: "$FF00000F" is a negative int.
        const uint u = hex.toUInt(&ok, 16);
        if (ok)
            return static_cast<int>(u);
    }
    return def;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool def) const
{
    const QString text = value(section, key);
    // The value is already trimmed, so " 1 " counts as true, but "01" or "yes" give def.
    if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

QStringList IniFile::sections() const
{
    refresh();
    QStringList names;
    // Matching is case-insensitive, so "[Main]" followed by "[MAIN]" lists only "Main". Headers
    // whose name is empty are left out.
    for (const Line &line : m_doc.lines) {
        if (line.kind == LineKind::Section && !line.name.isEmpty()
            && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    refresh();
    QStringList names;
    const int header = m_doc.findSection(section);
    if (header < 0)
        return names;
    // Only the first occurrence of the section is scanned, from its header up to sectionEnd.
    const int end = m_doc.sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = m_doc.lines.at(i);
        if (line.kind == LineKind::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QString IniFile::readStoredPassword(const QString &section, const QString &key,
                                    const QString &defPlain) const
{
    // Presence is tested first because rawValue returns a non-null empty array for a present empty
    // value: an absent key gives defPlain, while a present empty one is decoded.
    if (!contains(section, key))
        return defPlain;
    const QByteArray stored = rawValue(section, key);
    QByteArray shifted = stored;
    // In a UTF-8 file, when every character is at most U+00FF, the characters are turned back into
    // the shifted bytes. Example: stored C3 A9 is U+00E9, which gives byte E9. A GB18030 file,
    // invalid UTF-8 or a wider character uses the stored bytes as they are.
    if (m_doc.encoding != Encoding::Gb18030 && IniDocument::isValidUtf8(stored)) {
        // Each shifted byte is kept as the character of that value.
        const QString chars = QString::fromUtf8(stored);
        const bool latin1 = std::all_of(chars.cbegin(), chars.cend(),
                                        [](QChar c) { return c.unicode() <= 0xFF; });
        if (latin1)
            shifted = chars.toLatin1();
    }
    return IniDocument::decode(shiftPasswordDown(shifted), Encoding::Gb18030);
}

// ---- writing ------------------------------------------------------------------------

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Names and line breaks are checked before refresh, so bad input fails without touching the
    // disk. Encoding waits until after refresh, because the file's encoding may have changed on
    // disk.
    if (!checkNames(section, key))
        return false;
    if (IniDocument::hasLineBreakOrNul(value))
        return fail(QStringLiteral("A settings value cannot hold a line break: [%1] %2")
                        .arg(section, key));
    if (!refresh())
        return false;
    QByteArray bytes;
    if (!IniDocument::encode(value, m_doc.encoding, &bytes))
        return fail(QStringLiteral("The value of [%1] %2 cannot be encoded").arg(section, key));
    return storeValue(section, key, bytes);
}

bool IniFile::setRawValue(const QString &section, const QString &key, const QByteArray &value)
{
    if (!checkNames(section, key))
        return false;
    if (IniDocument::hasLineBreakOrNul(value))
        return fail(QStringLiteral("A settings value cannot hold a line break: [%1] %2")
                        .arg(section, key));
    if (!refresh())
        return false;
    // Checked against the freshly read encoding; a GB18030 document takes any bytes.
    if (m_doc.encoding != Encoding::Gb18030 && !IniDocument::isValidUtf8(value))
        return fail(QStringLiteral("The value of [%1] %2 is not UTF-8, as the file is")
                        .arg(section, key));
    return storeValue(section, key, value);
}

bool IniFile::setInt(const QString &section, const QString &key, int value)
{
    // Always decimal: a colour read as "$FF00000F" is written back as "-16777201".
    return setValue(section, key, QString::number(value));
}

bool IniFile::setBool(const QString &section, const QString &key, bool value)
{
    return setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeStoredPassword(const QString &section, const QString &key,
                                  const QString &plain)
{
    if (!checkNames(section, key))
        return false;
    if (!refresh())
        return false;
    QByteArray legacy;
    if (!IniDocument::encode(plain, Encoding::Gb18030, &legacy))
        return fail(QStringLiteral("The password cannot be encoded"));
    const QByteArray shifted = shiftPasswordUp(legacy);
    // In a UTF-8 file each shifted byte becomes the UTF-8 form of that Latin-1 character. Example:
    // E9 is stored as C3 A9. Bytes below 0x80 are the same in both forms.
    const QByteArray stored = m_doc.encoding == Encoding::Gb18030
                                  ? shifted
                                  : QString::fromLatin1(shifted).toUtf8();
    // Some non-ASCII passwords shift into CR, LF or blanks at an end: such a line would
    // not read back as written, so refuse rather than store a broken password.
    if (IniDocument::hasLineBreakOrNul(stored) || IniDocument::trimBlanks(stored) != stored)
        return fail(QStringLiteral("This password cannot be kept in the settings file"));
    return storeValue(section, key, stored);
}

// Walks backwards from the section's end, so removeAt never shifts a line still to be visited.
// Only the section's first occurrence is searched; later occurrences keep their copies of the key.
bool IniFile::removeKey(const QString &section, const QString &key)
{
    if (!refresh())
        return false;
    IniDocument doc = m_doc;
    const QString name = IniDocument::trimBlanks(key);
    const int header = doc.findSection(section);
    bool removed = false;
    if (header >= 0) {
        for (int i = doc.sectionEnd(header) - 1; i > header; --i) {
            const Line &line = doc.lines.at(i);
            if (line.kind == LineKind::Key && IniDocument::sameName(line.name, name)) {
                doc.lines.removeAt(i);
                removed = true;
            }
        }
    }
    // Nothing to remove counts as success and writes nothing, so the file and its stamp stay as
    // they were.
    if (!removed) {
        m_lastError.clear();
        return true;
    }
    return save(doc);
}

bool IniFile::removeSection(const QString &section)
{
    if (!refresh())
        return false;
    IniDocument doc = m_doc;
    bool removed = false;
    // findSection runs again after each removal, because removing lines shifts every later index.
    // Lines before the first header belong to no section and stay.
    for (int header = doc.findSection(section); header >= 0;
         header = doc.findSection(section)) {
        doc.lines.remove(header, doc.sectionEnd(header) - header);
        removed = true;
    }
    if (!removed) {
        m_lastError.clear();
        return true;
    }
    return save(doc);
}

bool IniFile::storeValue(const QString &section, const QString &key, const QByteArray &value)
{
    // Edits a copy; m_doc changes only in save, so a failed write leaves the object unchanged.
    IniDocument doc = m_doc;
    const int existing = doc.findKey(section, key);
    if (existing >= 0) {
        // In place: the key keeps its spelling, its blanks and its line ending.
        Line &line = doc.lines[existing];
        // Keeps the key, the '=' and any blanks before the value. Bytes after the old value, such
        // as trailing blanks, are dropped.
        const QByteArray text = line.text.left(line.valueStart) + value;
        // Setting a value it already has writes nothing, so repeated identical sets do not touch
        // the file.
        if (text == line.text) {
            m_lastError.clear();
            return true;
        }
        line.text = text;
        // Re-classified, so valueStart and valueEnd match the new text in the document that save
        // keeps.
        IniDocument::classify(line, doc.encoding);
        return save(doc);
    }

    // New lines take the file's first line ending and are classified, so later lookups in m_doc
    // find them without a re-parse.
    const auto newLine = [&doc](const QByteArray &text) {
        Line line;
        line.text = text;
        line.eol = doc.eol;
        IniDocument::classify(line, doc.encoding);
        return line;
    };
    QByteArray keyBytes;
    if (!IniDocument::encode(IniDocument::trimBlanks(key), doc.encoding, &keyBytes))
        return fail(QStringLiteral("The key name %1 cannot be encoded").arg(key));
    const Line keyLine = newLine(keyBytes + '=' + value);

    // The new key goes after the section's last key line, so comments and blanks at the section's
    // end stay after it; a section without keys gets it right after the header. Example: header 4,
    // keys 5 and 7, blank 8 gives after 7 and inserts at 8.
    int after = doc.findSection(section);
    if (after >= 0) {
        const int end = doc.sectionEnd(after);
        for (int i = after + 1; i < end; ++i) {
            if (doc.lines.at(i).kind == LineKind::Key)
                after = i;
        }
        // The line before the insertion may be the file's last one with no ending; it gets one, so
        // the new key does not join that line.
        if (doc.lines.at(after).eol.isEmpty())
            doc.lines[after].eol = doc.eol;
        doc.lines.insert(after + 1, keyLine);
    } else {
        QByteArray sectionBytes;
        if (!IniDocument::encode(IniDocument::trimBlanks(section), doc.encoding, &sectionBytes))
            return fail(QStringLiteral("The section name %1 cannot be encoded").arg(section));
        // The same applies when a new section is appended at the end of the file.
        if (!doc.lines.isEmpty() && doc.lines.last().eol.isEmpty())
            doc.lines.last().eol = doc.eol;
        doc.lines.append(newLine('[' + sectionBytes + ']'));
        doc.lines.append(keyLine);
    }
    return save(doc);
}

bool IniFile::checkNames(const QString &section, const QString &key) const
{
    const QString s = IniDocument::trimBlanks(section);
    // These are the characters that end a header, split a key from its value, or open a comment or
    // header line. A name that is empty after trimming is refused too.
    if (s.isEmpty() || IniDocument::hasLineBreakOrNul(s) || s.contains(u']'))
        return fail(QStringLiteral("Not a valid section name: \"%1\"").arg(section));
    const QString k = IniDocument::trimBlanks(key);
    if (k.isEmpty() || IniDocument::hasLineBreakOrNul(k) || k.contains(u'=')
        || k.startsWith(u';') || k.startsWith(u'#') || k.startsWith(u'['))
        return fail(QStringLiteral("Not a valid key name: \"%1\"").arg(key));
    return true;
}

// QSaveFile writes to a temporary file and renames it over the target on commit, so the file is
// never seen half written. cancelWriting discards the temporary after a short write.
bool IniFile::save(const IniDocument &doc)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = doc.serialize();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write %1: %2").arg(m_path, error));
    }
    if (!file.commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    m_doc = doc;
    // The stamp is taken after commit, so the next refresh treats this write as already read and
    // does not reload it.
    m_stamp = stampOf(m_path);
    // The file now holds what was written in this encoding: read again, it is read so.
    m_decided = doc.encoding;
    remember(m_path, doc.encoding);
    m_lastError.clear();
    return true;
}

// const so that reads can record errors too; m_lastError is mutable.
bool IniFile::fail(const QString &message) const
{
    m_lastError = message;
    return false;
}

// ---- the file -----------------------------------------------------------------------

bool IniFile::load(IniDocument *doc, FileStamp *stamp, QString *error) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file gives a default stamp (exists false), which equals stampOf for a missing
        // path, so refresh does not reload until the file appears.
        if (!QFileInfo::exists(m_path)) {
            *doc = IniDocument();
            *stamp = FileStamp();
            return true;
        }
        *error = QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString());
        return false;
    }
    // Stamp the very file that is read, so a replacement made meanwhile is seen later.
    FileStamp s;
    struct stat st;
    // If fstat fails, the stamp stays default, and the next refresh reads again unless stat also
    // fails.
    if (::fstat(file.handle(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        // Nanoseconds, so two writes within one second still give different stamps.
        s.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        s.ctimeNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString());
        return false;
    }
    // This instance's own decision is used first, then the shared table's; parse receives it to
    // keep where the bytes decide nothing.
    if (!m_decided)
        m_decided = decidedFor(m_path);
    *doc = IniDocument::parse(data, m_decided);
    // Only bytes that point to an encoding change the decision. ASCII-only contents give no
    // evidence and keep the earlier one.
    if (OutsideText::evidence(data)) {
        m_decided = doc->encoding;
        remember(m_path, doc->encoding);
    }
    *stamp = s;
    return true;
}

bool IniFile::refresh() const
{
    // A file that was absent and still is compares equal, so nothing is read.
    if (stampOf(m_path) == m_stamp)
        return true;
    IniDocument doc;
    FileStamp stamp;
    QString error;
    // m_doc and m_stamp stay as they were, so the next call tries the read again.
    if (!load(&doc, &stamp, &error))
        return fail(error); // reads go on with what was read before
    m_doc = std::move(doc);
    m_stamp = stamp;
    return true;
}

IniFile::FileStamp IniFile::stampOf(const QString &path)
{
    FileStamp s;
    struct stat st;
    // A path that cannot be stat'ed gives the default stamp, the same as a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    s.ctimeNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

} // namespace vek
