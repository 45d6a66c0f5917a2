/*
 * Converts between file paths stored in layouts and files on disk. resolve hands the work to
 * AppPaths, and toStored removes the first base folder prefix a file lies below.
 */
#include "LayoutPaths.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace vek {

QStringList LayoutPaths::baseDirs()
{
    return {AppPaths::programDir(), AppPaths::userDataDir()};
}

QString LayoutPaths::resolve(const QString &stored, const QStringList &bases)
{
    return AppPaths::resolveStoredPath(stored, bases);
}

QString LayoutPaths::toStored(const QString &file, const QStringList &bases)
{
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    for (const QString &base : bases) {
        const QString dir = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
        // The trailing slash makes whole folder names compare, so "/a/pic" does not match
        // "/a/pictures/x.bmp".
        const QString prefix = dir.endsWith(u'/') ? dir : dir + u'/';
        // There must be a name after the prefix, so the base folder itself is not shortened.
        if (path.startsWith(prefix) && path.size() > prefix.size())
            return path.mid(prefix.size());
    }
    // The file comes back exactly as given, not cleaned.
    return file;
}

} // namespace vek
