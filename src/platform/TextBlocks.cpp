#include "TextBlocks.h"

namespace vek {

TextBlocks::TextBlocks()
    // As QString::fromUtf8: a leading byte order mark dropped, invalid bytes as U+FFFD.
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
{
}

TextBlocks::~TextBlocks() = default;

char16_t *TextBlocks::room(qsizetype units)
{
    // One more for the nul.
    if (!m_block.d_ptr() || m_block.constAllocatedCapacity() - m_used < units + 1) {
        auto [header, data] = QTypedArrayData<char16_t>::allocate(kBlockChars);
        if (!header)
            return nullptr;
        m_block = QString::DataPointer(header, data, 0);
        m_used = 0;
    }
    return m_block.data() + m_used;
}

QString TextBlocks::take(char16_t *start, qsizetype length)
{
    start[length] = u'\0';
    m_used += length + 1;
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), start, length));
}

QString TextBlocks::fromUtf8(const char *bytes, qsizetype size)
{
    // A UTF-8 byte never makes more than one UTF-16 unit.
    char16_t *start = size == 0 || size > kLongText ? nullptr : room(size);
    if (!start)
        return QString::fromUtf8(bytes, size);
    // Plain ASCII (codes, dates, numbers kept as text) is widened here; any other text
    // goes whole through Qt's decoder, which handles a byte order mark only at the start.
    qsizetype ascii = 0;
    while (ascii < size && uchar(bytes[ascii]) < 0x80) {
        start[ascii] = char16_t(bytes[ascii]);
        ++ascii;
    }
    if (ascii == size)
        return take(start, size);
    QChar *end = m_decoder.appendToBuffer(reinterpret_cast<QChar *>(start), QByteArrayView(bytes, size));
    return take(start, reinterpret_cast<char16_t *>(end) - start);
}

QString TextBlocks::fromLatin1(const char *chars, qsizetype size)
{
    char16_t *start = size == 0 || size > kLongText ? nullptr : room(size);
    if (!start)
        return QString::fromLatin1(chars, size);
    for (qsizetype i = 0; i < size; ++i)
        start[i] = char16_t(uchar(chars[i]));
    return take(start, size);
}

} // namespace vek
