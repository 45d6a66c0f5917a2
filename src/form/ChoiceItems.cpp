/*
 * Choice-list helpers that keep no state: an item is either plain text or "code|name". split
 * underlies storedValue, itemForCode and shownText. keepsTypedText and searchMatches skip the
 * choose-from-grid entry and decide whether typed text needs a search list.
 */
#include "ChoiceItems.h"

#include "dictionary/LookupList.h"
#include "dictionary/PinyinInitials.h"

namespace vek::ChoiceItems {

std::optional<LookupItem> split(const QString &item)
{
    // Only the first bar splits, so "01|A|B" gives code "01" and name "A|B".
    const int bar = item.indexOf('|');
    if (bar < 0)
        return std::nullopt;
    return LookupItem{item.left(bar), item.mid(bar + 1)};
}

QString storedValue(const QString &item)
{
    const auto parts = split(item);
    return parts ? parts->code : item;
}

std::optional<LookupItem> itemForCode(const QStringList &items, const QString &value)
{
    const QString wanted = value.trimmed();
    for (const QString &item : items) {
        const auto parts = split(item);
        // Codes are compared trimmed, and the first matching item wins.
        if (parts && parts->code.trimmed() == wanted)
            return parts;
    }
    return std::nullopt;
}

QString shownText(const QStringList &items, const QString &value)
{
    const auto item = itemForCode(items, value);
    return item ? item->name : value;
}

bool keepsTypedText(const QStringList &items, const QString &typed)
{
    for (const QString &item : items) {
        // An empty typed text begins every item, so it is kept as typed.
        if (item != LookupList::chooseFromGridEntry() && item.startsWith(typed))
            return true;
    }
    return false;
}

QStringList searchMatches(const QStringList &items, const QString &typed)
{
    QStringList out;
    for (const QString &item : items) {
        if (item == LookupList::chooseFromGridEntry())
            continue;
        const auto parts = split(item);
        if (matchesInitials(item, typed) || (parts && matchesInitials(parts->name, typed)))
            out << item;
    }
    return out;
}

int searchListHeight(int itemCount, int itemHeight)
{
    // For example, 3 items of 20 pixels give 65, while 6 items give a fixed 100.
    return itemCount > 5 ? 100 : itemCount * itemHeight + 5;
}

} // namespace vek::ChoiceItems
