/*
 * Builds the view chooser's field list and reads and writes its choices in an ini section. items
 * merges the stored field list with the record source's fields. readCalcs and write keep the
 * calculated columns as numbered "name:expression" entries. nameProblem checks a name before it is
 * stored, so that what write stores can be read back by readCalcs.
 */
#include "ViewChoice.h"

#include "ColumnPlan.h"
#include "platform/IniFile.h"

namespace vek {

namespace {

bool offered(const QString &name)
{
    // The names are compared upper-cased, so "userid" is held back as well.
    const QString upper = name.toUpper();
    return upper != QLatin1String("SHAREMEMO") && upper != QLatin1String("USERID");
}

} // namespace

QList<ViewChoice::Item> ViewChoice::items(const QString &fieldList, const QList<Field> &fields)
{
    QList<Item> out;
    auto find = [&](const QString &name) -> const Field * {
        for (const Field &f : fields) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        }
        return nullptr;
    };
    auto listed = [&](const QString &name) {
        return std::any_of(out.begin(), out.end(),
                           [&](const Item &i) { return i.field.compare(name, Qt::CaseInsensitive) == 0; });
    };
    for (const QString &name : SplitFieldList(fieldList)) {
        const Field *f = find(name);
        // The lookup ignores case, but the item keeps the source's own spelling. A name listed
        // twice in fieldList appears once.
        if (f && offered(f->name) && !listed(f->name))
            out.append({f->name, f->caption, true});
    }
    for (const Field &f : fields) {
        // A field whose caption is exactly "ShareMemo" (compared with case) is left out of the
        // unticked rest.
        if (offered(f.name) && f.caption != QLatin1String("ShareMemo") && !listed(f.name))
            out.append({f.name, f.caption, false});
    }
    return out;
}

QList<CalcDef> ViewChoice::readCalcs(const IniFile &ini, const QString &resourceTitle)
{
    QList<CalcDef> out;
    // The stored count is clamped to 0..MaxCalcColumns, so a negative count reads nothing. Blank
    // entries are skipped, yet n is still passed as the entry's number.
    const int count = qBound(0, ini.intValue(resourceTitle, "CalcFieldCount", 0), MaxCalcColumns);
    for (int n = 0; n < count; ++n) {
        const QString stored = ini.value(resourceTitle, QStringLiteral("CalcField%1").arg(n));
        if (!stored.trimmed().isEmpty())
            out << ParseCalcSetting(stored, n);
    }
    return out;
}

QString ViewChoice::nameProblem(const QList<CalcDef> &calcs, const QString &name, int editing)
{
    // The name ends at the first ":" when the entry is read back.
    if (name.contains(QLatin1Char(':')))
        return QStringLiteral("名字不能含有\":\",请重新定义!");
    for (int i = 0; i < calcs.size(); ++i) {
        // Captions are compared with case. The entry being edited may keep its own name.
        if (i != editing && calcs.at(i).caption == name)
            return duplicateMessage();
    }
    // The limit applies only when adding. Renaming an entry when the limit is reached is still
    // allowed.
    if (editing < 0 && calcs.size() >= MaxCalcColumns)
        return QStringLiteral("计算字段最多%1个!").arg(MaxCalcColumns);
    return {};
}

bool ViewChoice::write(IniFile &ini, const QString &resourceTitle, const QList<Item> &items, const QList<CalcDef> &calcs)
{
    QStringList ticked;
    for (const Item &i : items) {
        if (i.ticked)
            ticked << i.field;
    }
    bool ok = ini.setValue(resourceTitle, "FieldList", ticked.join(QLatin1Char(',')));
    // The call comes before "&& ok", so every setValue still runs after a failure, and the result
    // is false if any of them failed.
    ok = ini.setValue(resourceTitle, "CalcFieldCount", QString::number(calcs.size())) && ok;
    for (int i = 0; i < calcs.size(); ++i)
        ok = ini.setValue(resourceTitle, QStringLiteral("CalcField%1").arg(i),
                          calcs.at(i).caption + QLatin1Char(':') + calcs.at(i).expression)
            && ok;
    return ok;
}

} // namespace vek
