// Fuzz target for the settings file. The input is the file; after its last NUL byte, if
// it has one, comes the write to make: "section<TAB>key<TAB>value". Every key listed can
// be read; a write that succeeds reads back as written from the file and keeps every
// other value; one that fails leaves the file as it was. The same holds for a
// stored password and for removing the key.
#include "FuzzCheck.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

using namespace vek;

namespace {

constexpr const char *kTarget = "IniFile";

struct Entry {
    QString section, key, value;
};

QString trimBlanks(QString s)
{
    while (s.startsWith(u' ') || s.startsWith(u'\t'))
        s.remove(0, 1);
    while (s.endsWith(u' ') || s.endsWith(u'\t'))
        s.chop(1);
    return s;
}

bool sameName(const QString &a, const QString &b)
{
    return trimBlanks(a).compare(trimBlanks(b), Qt::CaseInsensitive) == 0;
}

QList<Entry> entriesOf(const IniFile &ini)
{
    QList<Entry> out;
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            fuzz::check(ini.contains(section, key), kTarget, QStringLiteral("[%1] %2 is listed but absent").arg(section, key));
            out << Entry{section, key, ini.value(section, key)};
        }
    }
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every value but the one of section/key reads as before.
void checkOthersKept(const QList<Entry> &before, const IniFile &after, const QString &section, const QString &key,
                     const char *write)
{
    for (const Entry &e : before) {
        if (sameName(e.section, section) && sameName(e.key, key))
            continue;
        fuzz::check(after.contains(e.section, e.key) && after.value(e.section, e.key) == e.value, kTarget,
                    QStringLiteral("%1 [%2] %3 changed [%4] %5 from \"%6\" to \"%7\"")
                        .arg(QLatin1String(write), section, key, e.section, e.key, e.value, after.value(e.section, e.key)));
    }
}

// The file read afresh after a write: in the encoding it had, whatever the write took out
// or put in (a GB18030 file that lost its last bytes that are no UTF-8, a UTF-8 file that
// now reads as plausible GB18030).
std::optional<IniFile> reread(const QString &path, IniEncoding encoding)
{
    std::optional<IniFile> ini(std::in_place, path);
    fuzz::check(ini->encoding() == encoding, kTarget, QStringLiteral("a write changed the encoding of the file"));
    return ini;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/vek-fuzz-XXXXXX")
                                                                      : QString());
    static const QString path = dir.filePath(QStringLiteral("vek2000.Ini"));

    QByteArray file = fuzz::bytesOf(data, size);
    QStringList write;
    const qsizetype nul = file.lastIndexOf('\0');
    if (nul >= 0) {
        write = QString::fromUtf8(file.mid(nul + 1)).split(u'\t');
        file.truncate(nul);
    }
    {
        QFile f(path);
        fuzz::check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file) == file.size(), kTarget,
                    QStringLiteral("cannot write ") + path);
    }

    IniFile ini(path);
    const QList<Entry> before = entriesOf(ini);
    const IniEncoding encoding = ini.encoding();
    for (const Entry &e : before.mid(0, 8)) {
        ini.intValue(e.section, e.key, 0);
        ini.readStoredPassword(e.section, e.key);
    }

    // Without a write given: a new value for the first key, or a new section.
    while (write.size() < 3)
        write << QString();
    const QString section = nul >= 0 ? write.at(0) : before.isEmpty() ? QStringLiteral("新节") : before.first().section;
    const QString key = nul >= 0 ? write.at(1) : before.isEmpty() ? QStringLiteral("键") : before.first().key;
    const QString value = nul >= 0 ? write.mid(2).join(u'\t') : QStringLiteral("系统学校");

    if (ini.setValue(section, key, value)) {
        if (const auto after = reread(path, encoding)) {
            fuzz::check(after->value(section, key, QStringLiteral("(absent)")) == trimBlanks(value), kTarget,
                        QStringLiteral("[%1] %2 = \"%3\" reads back as \"%4\"").arg(section, key, value, after->value(section, key)));
            checkOthersKept(before, *after, section, key, "writing");
        }
    } else {
        fuzz::check(fileBytes(path) == file, kTarget, QStringLiteral("a refused write changed the file: ") + ini.lastError());
    }

    const QByteArray beforePassword = fileBytes(path);
    if (ini.writeStoredPassword(section, key, value)) {
        if (const auto after = reread(path, encoding)) {
            fuzz::check(after->readStoredPassword(section, key) == value, kTarget,
                        QStringLiteral("the password \"%1\" reads back as \"%2\"").arg(value, after->readStoredPassword(section, key)));
            checkOthersKept(before, *after, section, key, "a password in");
        }
    } else {
        fuzz::check(fileBytes(path) == beforePassword, kTarget, QStringLiteral("a refused password changed the file: ") + ini.lastError());
    }

    if (ini.removeKey(section, key)) {
        if (const auto after = reread(path, encoding)) {
            fuzz::check(!after->contains(section, key), kTarget, QStringLiteral("[%1] %2 is still there once removed").arg(section, key));
            checkOthersKept(before, *after, section, key, "removing");
        }
    }
    return 0;
}
