#include "PinyinCollation.h"

#include <QStringEncoder>
#include <sqlite3.h>

#include <array>
#include <memory>

namespace vek {

namespace {

// The sort weight of every BMP code unit: ASCII as itself, a character GBK encodes as
// its two-byte code (0x8140 and up), anything else after all of those.
const std::array<quint32, 0x10000> &weights()
{
    static const std::unique_ptr<std::array<quint32, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<quint32, 0x10000>>();
        QStringEncoder gbk("GB18030"); // its two-byte codes are GBK's
        for (quint32 u = 0; u < 0x10000; ++u) {
            (*t)[u] = 0x10000 + u;
            if (u < 0x80) {
                (*t)[u] = u;
                continue;
            }
            if (u >= 0xD800 && u < 0xE000)
                continue; // surrogates never stand alone in decoded text
            const QChar c{char16_t(u)};
            const QByteArray bytes = gbk.encode(QStringView(&c, 1));
            if (!gbk.hasError() && bytes.size() == 2)
                (*t)[u] = (quint32(quint8(bytes[0])) << 8) | quint8(bytes[1]);
            gbk.resetState();
        }
        return t;
    }();
    return *table;
}

// The next code point of UTF-8 text at i, moving i past it. A malformed byte stands for
// itself, so that no text compares equal to another by accident.
quint32 nextCodePoint(QByteArrayView s, qsizetype &i)
{
    const quint8 b0 = quint8(s[i++]);
    if (b0 < 0x80)
        return b0;
    const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra > s.size())
        return 0x110000 + b0;
    quint32 cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const quint8 b = quint8(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0x110000 + b0;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

quint32 weight(quint32 cp, const std::array<quint32, 0x10000> &table)
{
    return cp < 0x10000 ? table[cp] : 0x10000 + cp;
}

int collate(void *, int na, const void *a, int nb, const void *b)
{
    return ComparePinyin(QByteArrayView(static_cast<const char *>(a), na), QByteArrayView(static_cast<const char *>(b), nb));
}

} // namespace

int ComparePinyin(QByteArrayView a, QByteArrayView b)
{
    const auto &table = weights();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Runs of ASCII compare byte for byte.
        if (quint8(a[i]) < 0x80 && quint8(b[j]) < 0x80) {
            if (a[i] != b[j])
                return quint8(a[i]) < quint8(b[j]) ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const quint32 wa = weight(nextCodePoint(a, i), table);
        const quint32 wb = weight(nextCodePoint(b, j), table);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

void RegisterPinyinCollation(sqlite3 *db)
{
    weights(); // built once, before any worker thread sorts
    sqlite3_create_collation_v2(db, "PINYIN", SQLITE_UTF8, nullptr, &collate, nullptr);
}

} // namespace vek
