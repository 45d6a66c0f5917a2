/*
 * Decodes the bytes of picture cells into thumbnails no larger than kThumbnailSide on either side,
 * and keeps them in a QCache keyed by row key, row number and field name. picture() bypasses the
 * cache for the row held in the edit or insert buffer. It empties the cache whenever the record
 * set's data version differs from the one last seen.
 */
#include "PictureCache.h"

#include "platform/DbError.h"
#include "platform/RecordSet.h"

namespace vek {

PictureCache::PictureCache(int maxPictures) : m_cache(maxPictures) {}

QImage PictureCache::decode(const QByteArray &bytes)
{
    QImage image;
    // Empty bytes, or bytes Qt cannot decode, give a null image.
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return {};
    // The aspect ratio is kept: a 480×240 picture becomes 240×120, and a picture already within
    // 240 on both sides stays as it is.
    if (image.width() > kThumbnailSide || image.height() > kThumbnailSide)
        image = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

PictureCache::Picture PictureCache::picture(RecordSet &rs, int row, int column)
{
    const ColumnInfo &c = rs.columns().at(column);
    const bool editing = rs.state() == RecordSet::State::Edit && row == rs.currentRow();
    // rowCount() is one past the last stored row, which is where the insert buffer's row sits.
    if (editing || (rs.state() == RecordSet::State::Insert && row == rs.rowCount())) {
        // The buffer holds the bytes of the edit: shown as they are, never cached.
        const QByteArray bytes = rs.bytes(c.name);
        return {decode(bytes), !bytes.isEmpty()};
    }
    if (m_version != rs.dataVersion()) {
        m_cache.clear();
        m_version = rs.dataVersion();
    }
    // U+001F separates the parts, so a hit needs the same row key, row number and field name.
    const QString key = rs.keyAt(row).toString() + QChar(0x1f) + QString::number(row) + QChar(0x1f) + c.name;
    if (const Picture *hit = m_cache.object(key))
        return *hit;
    Picture p;
    try {
        // Only cells that have bytes are read and decoded, and only those count in m_decodes.
        p.hasBytes = RecordSet::hasBytes(rs.cellAt(row, column));
        if (p.hasBytes) {
            ++m_decodes;
            p.image = decode(rs.bytesAt(row, c.name));
        }
    } catch (const DbError &) {
        // A failed read is not cached, so the next paint of the cell tries again.
        return {}; // the page read reports its own failure
    }
    // Each entry costs 1, so maxPictures is a count of pictures; QCache owns the new Picture and
    // may evict older entries to make room.
    m_cache.insert(key, new Picture(p), 1);
    return p;
}

} // namespace vek
