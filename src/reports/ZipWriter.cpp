/*
 * Wraps a libzip archive opened with create-and-truncate. add() queues in-memory parts and
 * commit() writes the archive. Any libzip failure goes through fail(), which records the message,
 * discards the archive and deletes the file at path. Once m_zip is null, every further add or
 * commit returns false.
 */
#include "ZipWriter.h"

#include <QFile>
#include <zip.h>

namespace vek {

ZipWriter::ZipWriter(const QString &path) : m_path(path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        m_error = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
    }
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipWriter::fail()
{
    m_error = QString::fromUtf8(zip_strerror(m_zip));
    zip_discard(m_zip);
    m_zip = nullptr;
    QFile::remove(m_path);
}

bool ZipWriter::add(const QString &name, QByteArray data)
{
    if (!m_zip)
        return false;
    // Data moves into a std::list, whose elements never move, so the buffer handed to libzip stays
    // valid until close. Passing 0 as freep means libzip never frees it.
    m_parts.push_back(std::move(data));
    const QByteArray &part = m_parts.back();
    zip_source_t *src = zip_source_buffer(m_zip, part.constData(), zip_uint64_t(part.size()), 0);
    if (!src) {
        fail();
        return false;
    }
    if (zip_file_add(m_zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        fail();
        return false;
    }
    return true;
}

bool ZipWriter::commit()
{
    if (!m_zip)
        return false;
    if (zip_close(m_zip) != 0) {
        fail();
        return false;
    }
    m_zip = nullptr;
    m_parts.clear();
    return true;
}

} // namespace vek
