/*
 * Creates one private temporary folder per instance on first use and writes attachment bytes into
 * freshly numbered files inside it. write() goes through folder(), so it gives no path when the
 * folder could not be made. The counter m_next keeps climbing across calls, so names stay distinct
 * within one instance. session() hands out one shared instance, built with the default base.
 */
#include "AttachmentFiles.h"

#include "BlobField.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vek {

AttachmentFiles::AttachmentFiles(const QString &base) : m_base(base) {}

AttachmentFiles::~AttachmentFiles() = default;

QString AttachmentFiles::folder()
{
    // The folder is attempted once. A QTemporaryDir that failed stays in m_dir, so later calls
    // keep returning empty instead of retrying.
    if (!m_dir) {
        QString base = m_base;
        if (base.isEmpty())
            base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // A runtime location that is reported but does not exist also falls back to the temporary
        // folder.
        if (base.isEmpty() || !QDir(base).exists())
            base = QDir::tempPath();
        // QTemporaryDir makes the folder with the owner's rights only.
        m_dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("vek2000-files-XXXXXX")));
    }
    return m_dir->isValid() ? m_dir->path() : QString();
}

QString AttachmentFiles::write(const QString &stem, const QByteArray &bytes, const QString &extension,
                               const QString &fallback)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    // Cleaning is nested. A bad fallback becomes ".bin", and a bad stored extension then takes the
    // cleaned fallback. For example, stored "../x" with fallback ".pdf" gives ".pdf".
    const QString ext = CleanExtension(extension, CleanExtension(fallback));
    for (int tries = 0; tries < 1000; ++tries) {
        // Up to 1000 numbers are tried. m_next is bumped before use, so the first file for stem
        // "a" is "a1" plus the extension.
        const QString path = QDir(dir).filePath(stem + QString::number(++m_next) + ext);
        QFile f(path);
        // NewOnly: a name is never reused, whatever is left in the folder.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a name that is already taken moves on to the next number. Any other open
            // failure gives up at once.
            if (f.exists())
                continue;
            return {};
        }
        // A short write removes the partial file, so no truncated copy is left behind to be
        // opened.
        if (f.write(bytes) != bytes.size()) {
            f.close();
            f.remove();
            return {};
        }
        f.close();
        return path;
    }
    return {};
}

AttachmentFiles &AttachmentFiles::session()
{
    // The function-local static is built on the first call.
    static AttachmentFiles files;
    return files;
}

} // namespace vek
