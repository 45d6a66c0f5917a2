#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vek {

// The rules of a data form's choice lists, without widgets. A lookup item of two columns
// is the code padded with blanks to the code column's width, "|", then the name: the
// field stores the code (padding included) and the box shows the name.
namespace ChoiceItems {

struct LookupItem {
    QString code; // as listed, padding kept
    QString name;
};

// The two parts of a "code|name" item; nothing for an item without "|".
std::optional<LookupItem> split(const QString &item);

// What the field stores for a chosen or typed item: the code of a "code|name" item, the
// item itself otherwise.
QString storedValue(const QString &item);

// The item whose code is value, comparing codes without their blanks, so that a value
// that lost its padding (imported, typed elsewhere) still finds its name.
std::optional<LookupItem> itemForCode(const QStringList &items, const QString &value);

// What a lookup box shows for a stored value: the name of its item, or the value itself.
QString shownText(const QStringList &items, const QString &value);

// Whether typed text stays as typed: it begins some item of the list (the choose-from-
// grid entry aside) and so needs no search list.
bool keepsTypedText(const QStringList &items, const QString &typed);

// The items a search list offers for typed text: those whose pinyin initials match it
// (for a "code|name" item, those of the item or of its name), without the choose-from-
// grid entry.
QStringList searchMatches(const QStringList &items, const QString &typed);

// Height of the search list: 100 pixels for more than five items, else the items' rows
// and 5 pixels.
int searchListHeight(int itemCount, int itemHeight);

} // namespace ChoiceItems

} // namespace vek
