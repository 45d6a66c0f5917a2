#include "LibraryBuild.h"

#include "platform/DbError.h"
#include "platform/TDModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vek {

namespace {

void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves from to to unless to exists, in one step where the file system can.
bool moveNoReplace(const QString &from, const QString &to, QString *error)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A file system without that flag: a hard link refuses an existing name as well.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

LibraryBuild::LibraryBuild(TDModule &db, const QString &path) : m_db(db), m_path(path)
{
    const QFileInfo fi(path);
    // Hidden, and not ending in ".vek": no one takes it for a library while it is made.
    m_temporary = fi.dir().filePath(QStringLiteral(".%1.%2.part")
                                        .arg(fi.fileName())
                                        .arg(QRandomGenerator::global()->generate64(), 0, 36));
    db.close();
    db.createSqliteFile(m_temporary);
}

LibraryBuild::~LibraryBuild()
{
    if (m_done)
        return;
    m_db.close();
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(m_temporary + QLatin1String(suffix));
}

void LibraryBuild::finish()
{
    m_db.close();
    syncPath(m_temporary, O_RDONLY);
    QString error;
    if (!moveNoReplace(m_temporary, m_path, &error))
        throw DbError(QStringLiteral("%1: %2").arg(m_path, error));
    m_done = true;
    syncPath(QFileInfo(m_path).absolutePath(), O_RDONLY | O_DIRECTORY);
    m_db.openSqliteFile(m_path);
}

} // namespace vek
