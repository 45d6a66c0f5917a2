/*
 * Opens a zip package read-only through libzip and hands out its parts, either whole through
 * read() or piece by piece through Stream, which reads straight from the package's open archive.
 * Each Stream keeps a reference to its ZipPackage, so the package must outlive every Stream made
 * from it. Part names are matched without regard to case.
 */
#include "ZipPackage.h"

#include "import/SourceError.h"

#include <QFile>
#include <zip.h>

namespace vek {

ZipPackage::ZipPackage(const QString &path) : m_path(path)
{
    int error = 0;
    // QFile::encodeName gives the local 8-bit file name libzip takes; when opening fails, libzip
    // leaves its error code in error.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw SourceError(path, QStringLiteral("不是有效的 Excel 工作簿（%1）。").arg(reason));
    }
}

ZipPackage::~ZipPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackage::contains(const QString &name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipPackage::read(const QString &name, qint64 limit) const
{
    Stream s(*this, name);
    if (!s.isOpen())
        return std::nullopt;
    QByteArray all;
    while (true) {
        const QByteArray piece = s.read(1024 * 1024);
        if (piece.isEmpty())
            return all;
        all += piece;
        // The size is checked only after a piece is appended, so up to one more 1 MiB piece can be
        // held before a part is refused; a part of exactly limit bytes is returned.
        if (all.size() > limit)
            return std::nullopt;
    }
}

ZipPackage::Stream::Stream(const ZipPackage &package, const QString &name) : m_package(package)
{
    const zip_int64_t index = zip_name_locate(package.m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index >= 0)
        m_file = zip_fopen_index(package.m_zip, zip_uint64_t(index), 0);
}

ZipPackage::Stream::~Stream()
{
    if (m_file)
        zip_fclose(m_file);
}

QByteArray ZipPackage::Stream::read(qint64 max)
{
    if (!m_file)
        return {};
    QByteArray buffer(max, Qt::Uninitialized);
    const zip_int64_t n = zip_fread(m_file, buffer.data(), zip_uint64_t(max));
    if (n < 0)
        throw SourceError(m_package.m_path, QStringLiteral("工作簿已损坏（%1）。")
                                                .arg(QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file)))));
    // zip_fread may return fewer than max bytes, so the buffer is cut to what was read; zero gives
    // the empty array that ends read().
    buffer.truncate(n);
    return buffer;
}

} // namespace vek
