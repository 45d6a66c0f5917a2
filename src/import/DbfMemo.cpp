/*
 * Reads memo text and blobs from the companion file of a .dbf. open() finds the file, preferring
 * the extension the form names and falling back to the other, and takes the block size from its
 * header. read() then turns a record's block number into a byte offset and reads the memo in the
 * layout of the form.
 */
#include "DbfMemo.h"

#include "import/CompanionFile.h"

#include <QtEndian>
#include <algorithm>

namespace vek {

namespace {

// A memo larger than this is a damaged pointer, not a memo.
constexpr qint64 kMaxMemo = 256 * 1024 * 1024;

} // namespace

bool DbfMemo::open(const QString &dbfPath, Form form)
{
    m_form = form;
    QString path = CompanionFile::find(dbfPath, form == Form::FoxPro ? QStringLiteral("fpt") : QStringLiteral("dbt"));
    if (path.isEmpty())
        path = CompanionFile::find(dbfPath, form == Form::FoxPro ? QStringLiteral("dbt") : QStringLiteral("fpt"));
    if (path.isEmpty())
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = m_file.read(512);
    m_blockSize = 512;
    // The block size is a big-endian 16-bit value at byte 6 for FoxPro and a little-endian one at
    // byte 20 for dBase IV; dBase III, a short header or a zero value keep 512.
    if (form == Form::FoxPro && head.size() >= 8)
        m_blockSize = qFromBigEndian<quint16>(head.constData() + 6);
    else if (form == Form::DBase4 && head.size() >= 22)
        m_blockSize = qFromLittleEndian<quint16>(head.constData() + 20);
    if (m_blockSize == 0)
        m_blockSize = 512;
    return true;
}

std::optional<QByteArray> DbfMemo::read(quint32 block)
{
    // Block 0 holds the header, so it never starts a memo; with 64-byte blocks, block 3 starts at
    // byte 192.
    if (!m_file.isOpen() || block == 0)
        return std::nullopt;
    const qint64 offset = qint64(block) * m_blockSize;
    const qint64 size = m_file.size();
    if (offset >= size || !m_file.seek(offset))
        return std::nullopt;
    if (m_form == Form::FoxPro) {
        const QByteArray head = m_file.read(8);
        if (head.size() < 8)
            return std::nullopt;
        // A FoxPro block starts with an 8-byte head whose big-endian length is at byte 4; the read
        // is capped by the bytes left in the file and by kMaxMemo.
        const qint64 length = qFromBigEndian<quint32>(head.constData() + 4);
        return m_file.read(std::min({length, size - offset - 8, kMaxMemo}));
    }
    const QByteArray head = m_file.read(8);
    if (m_form == Form::DBase4 && head.size() == 8 && head.startsWith(QByteArray("\xFF\xFF\x08\x00", 4))) {
        // This length counts the 8-byte head, so a stored 20 leaves 12 bytes of memo, and a stored
        // 8 or less gives an empty memo.
        const qint64 length = qint64(qFromLittleEndian<quint32>(head.constData() + 4)) - 8;
        if (length <= 0)
            return QByteArray();
        return m_file.read(std::min({length, size - offset - 8, kMaxMemo}));
    }
    // dBase III: the text runs to a 0x1A.
    if (!m_file.seek(offset))
        return std::nullopt;
    // Without the dBase IV marker, the block is read again from its start one block at a time
    // until a 0x1A byte or the end of the file, stopping once kMaxMemo has been reached.
    QByteArray text;
    while (text.size() < kMaxMemo) {
        const QByteArray chunk = m_file.read(m_blockSize);
        if (chunk.isEmpty())
            break;
        const qsizetype end = chunk.indexOf('\x1A');
        if (end >= 0) {
            text += chunk.left(end);
            break;
        }
        text += chunk;
    }
    return text;
}

} // namespace vek
