#pragma once

#include <QByteArrayView>

struct sqlite3;

namespace vek {

// Chinese text in pinyin order, as the original engines' Chinese sort order gave it: the
// common hanzi in GBK code order (which is pinyin order for them), ASCII first in its own
// order, any other character after them by code point. Compares UTF-8 text.
int ComparePinyin(QByteArrayView a, QByteArrayView b);

// The collation "PINYIN" on a library file's connection, for ORDER BY … COLLATE PINYIN.
void RegisterPinyinCollation(sqlite3 *db);

} // namespace vek
