#pragma once

#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

namespace vek {

class RecordSet;

// Thumbnails of the picture cells on screen: the bytes of a cell are read by key when it
// is first painted and decoded once; later paints take the thumbnail. A change of the
// records (a save, a re-read) forgets them all.
class PictureCache {
public:
    explicit PictureCache(int maxPictures = 200);

    struct Picture {
        QImage image;   // null when the bytes are no picture, or there are none
        bool hasBytes = false;
    };

    // The picture of column in row (the edit buffer's bytes for the row being edited).
    Picture picture(RecordSet &rs, int row, int column);
    void clear() { m_cache.clear(); }
    // How many cells were read and decoded since the cache was made.
    int decodes() const { return m_decodes; }

    // The largest side a thumbnail keeps.
    static constexpr int kThumbnailSide = 240;
    static QImage decode(const QByteArray &bytes);

private:
    QCache<QString, Picture> m_cache;
    quint64 m_version = 0;
    int m_decodes = 0;
};

} // namespace vek
