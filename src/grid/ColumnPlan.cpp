/*
 * Turns a record set's fields, the FieldList setting, the dictionary and the calculated column
 * definitions into a ColumnPlan before any widget exists. PlanColumns picks the fields and settles
 * which footer rows the dictionary, or the plain-table defaults, ask for. It then builds one
 * PlannedColumn per shown field, with its width, header levels, rights and pick list, and switches
 * off footer rows that no column fills. Calculated columns are appended after that, and the first
 * column's footer labels are derived last. FooterLabelsFor and FooterTexts read a finished plan,
 * and FooterTexts pairs it with the values ComputeFooters returns.
 */
#include "ColumnPlan.h"

#include "dictionary/FieldDictionary.h"

#include <algorithm>

namespace vek {

namespace {

// Upper bound on a planned column's width in pixels: a text column of size 30 would need 30*7+8 =
// 218 and is cut to 150.
constexpr int MaxColumnWidth = 150;
// Calculated columns take this fixed width instead of one measured from their caption.
constexpr int CalcColumnWidth = 70;

// Names from the setting may carry spaces, so each is trimmed before a case-insensitive compare;
// field is compared as given.
bool containsName(const QStringList &names, const QString &field)
{
    for (const QString &n : names) {
        if (n.trimmed().compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Returns a pointer into fields, valid only while that list is unchanged; nullptr when no name
// matches, letter case ignored.
const ColumnInfo *findField(const ColumnList &fields, const QString &name)
{
    for (const ColumnInfo &c : fields) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Characters a value of the kind usually needs on screen.
int valueChars(const ColumnInfo &c)
{
    // Text falls back to 20 characters when the column reports no positive size.
    switch (c.kind) {
    case ColumnInfo::Kind::Text: return c.size > 0 ? c.size : 20;
    case ColumnInfo::Kind::Integer: return 10;
    case ColumnInfo::Kind::Float:
    case ColumnInfo::Kind::Currency: return 12;
    case ColumnInfo::Kind::Boolean: return 5;
    case ColumnInfo::Kind::Date: return 10;
    case ColumnInfo::Kind::DateTime: return 19;
    default: return 20;
    }
}

// Rough pixel width: 7 per character and 14 from code point 0x2E80 up, so "金额" gives 28 and
// "Amount" gives 42.
int textWidth(const QString &text)
{
    int w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x2E80 ? 14 : 7; // CJK characters are about twice as wide
    return w;
}

// The wider of the value (characters times 7) and the widest header level, plus 8, capped at
// MaxColumnWidth: an Integer column titled "Amount" gives max(70, 42) + 8 = 78.
int widthFor(const ColumnInfo &c, const QStringList &titleLevels)
{
    int w = valueChars(c) * 7;
    for (const QString &level : titleLevels)
        w = std::max(w, textWidth(level));
    return std::min(w + 8, MaxColumnWidth);
}

} // namespace

QStringList SplitFieldList(const QString &list)
{
    QStringList out;
    // SkipEmptyParts drops empty items and the trim check drops items of spaces only, so ",a, ,b"
    // gives a and b.
    for (const QString &item : list.split(',', Qt::SkipEmptyParts)) {
        const QString name = item.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

// One entry per footer row present, in sum, average, count order, so the labels line up with the
// rows FooterTexts returns.
QStringList FooterLabelsFor(const ColumnPlan &plan, const PlannedColumn &first)
{
    QStringList out;
    // A row's name goes where the first column shows no value of that row, whatever its kind.
    auto label = [&](bool hasValue, const QString &text) { out << (hasValue ? QString() : text); };
    if (plan.sumRow)
        label(first.sum, QStringLiteral("合计"));
    if (plan.averageRow)
        label(first.average, QStringLiteral("平均"));
    if (plan.countRow)
        label(first.count, QStringLiteral("记数"));
    return out;
}

QList<QMap<QString, QString>> FooterTexts(const ColumnPlan &plan, const FooterResult &values)
{
    QList<QMap<QString, QString>> rows;
    // shows points at the PlannedColumn flag for this row kind, so one lambda serves all three
    // rows; calculated columns never get a text.
    auto row = [&](bool present, const QMap<QString, QVariant> &row, bool PlannedColumn::*shows) {
        if (!present)
            return;
        QMap<QString, QString> texts;
        for (const PlannedColumn &pc : plan.columns) {
            if (!pc.calculated && pc.*shows)
                texts.insert(pc.field, FooterText(row.value(pc.field)));
        }
        rows << texts;
    };
    // The calls keep sum, average, count order, matching footerLabels and footerRowCount.
    row(plan.sumRow, values.sum, &PlannedColumn::sum);
    row(plan.averageRow, values.average, &PlannedColumn::average);
    row(plan.countRow, values.count, &PlannedColumn::count);
    return rows;
}

ColumnPlan PlanColumns(FieldDictionary &dict, const DictionaryKey &key, const ColumnList &fields,
                       const QString &fieldListSetting, const QList<CalcDef> &calcs, bool plainTable,
                       bool rightsInForce, bool catalogMode)
{
    ColumnPlan plan;

    QList<const ColumnInfo *> chosen;
    const QStringList names = SplitFieldList(fieldListSetting);
    // With no FieldList every field is a candidate in the record set's order; otherwise the
    // setting's order rules.
    if (names.isEmpty()) {
        for (const ColumnInfo &c : fields)
            chosen << &c;
    } else {
        for (const QString &name : names) {
            if (const ColumnInfo *c = findField(fields, name))
                chosen << c;
            else
                plan.unknownFields << name; // skipped: the other columns still appear
        }
    }

    FooterFields lists;
    // In a plain table each numeric chosen field gets a sum and an average and none a count; both
    // rows are on only when a numeric field exists.
    if (plainTable) {
        for (const ColumnInfo *c : chosen) {
            if (c->isNumeric()) {
                lists.sum << c->name;
                lists.average << c->name;
            }
        }
        plan.sumRow = plan.averageRow = !lists.sum.isEmpty();
    } else {
        // Otherwise the dictionary decides which rows exist and which fields appear in each.
        const FooterFlags flags = dict.GetFooterFlags(key);
        plan.sumRow = flags.sum;
        plan.averageRow = flags.average;
        plan.countRow = flags.count;
        lists = dict.GetFooterFields(key);
    }

    QStringList documentTitles;
    bool attachments = false;
    // Each chosen field passes these checks in order: ShareMemo is never a column, an extension
    // field whose base field exists is hidden, and auto-increment fields are hidden.
    for (const ColumnInfo *c : chosen) {
        const QString name = c->name.trimmed();
        // A binary field with a companion name+"kzm" field marks the grid as having attachments,
        // even when a later check hides the field.
        if (c->kind == ColumnInfo::Kind::Blob && findField(fields, name + QStringLiteral("kzm")))
            attachments = true;
        if (name.compare(QLatin1String("ShareMemo"), Qt::CaseInsensitive) == 0)
            continue;
        // The size > 3 test keeps a field named only "kzm" out; an extension without its base
        // field stays visible and adds a hint, e.g. "(\"File\"双击打开!)  " for Filekzm.
        if (name.size() > 3 && name.endsWith(QLatin1String("kzm"), Qt::CaseInsensitive)) {
            const QString base = name.left(name.size() - 3);
            if (findField(fields, base))
                continue; // the extension belongs to its attachment column
            plan.remark += "(\"" + base + "\"双击打开!)  ";
        }
        if (c->autoIncrement)
            continue;

        PlannedColumn col;
        col.field = name;
        col.kind = c->kind;
        // Binary and memo columns cannot be sorted.
        col.sortable = c->kind != ColumnInfo::Kind::Blob && c->kind != ColumnInfo::Kind::Memo;
        // Outside catalog mode the title is the field name; each "|" in it starts another header
        // level.
        col.title = catalogMode ? dict.GetGridTitle(key, name) : name;
        col.titleLevels = col.title.split('|');
        col.width = widthFor(*c, col.titleLevels);
        col.readOnly = rightsInForce && name.compare(QLatin1String("UserID"), Qt::CaseInsensitive) == 0;
        if (catalogMode) {
            const FieldInputInfo info = dict.GetFieldInputInfo(key, name);
            // Either rights or the dictionary can make the column read-only.
            col.readOnly = col.readOnly || info.readOnly;
            // Date columns get no pick list even when the dictionary lists choices.
            if (!c->isDate())
                col.pickList = info.choices;
            if (c->kind == ColumnInfo::Kind::Text && dict.IsDocumentField(key, name)) {
                col.documentField = true;
                documentTitles << col.title;
            }
        }
        // Footer flags are set only for numeric columns, and only when the row is on and the field
        // is named in that row's list.
        if (c->isNumeric()) {
            col.sum = plan.sumRow && containsName(lists.sum, name);
            col.average = plan.averageRow && containsName(lists.average, name);
            col.count = plan.countRow && containsName(lists.count, name);
        }
        plan.columns << col;
    }
    if (attachments)
        plan.remark += QStringLiteral("(双击可查看文档内容)");
    if (!documentTitles.isEmpty())
        plan.documentRemark = "(" + documentTitles.join(QStringLiteral("、")) + "双击打开)";

    // A footer row only where a column shows a value in it: a kind set for fields the
    // columns leave out would be an empty block.
    auto anyShows = [&](bool PlannedColumn::*shows) {
        return std::any_of(plan.columns.begin(), plan.columns.end(), [&](const PlannedColumn &c) { return c.*shows; });
    };
    plan.sumRow = anyShows(&PlannedColumn::sum);
    plan.averageRow = anyShows(&PlannedColumn::average);
    plan.countRow = anyShows(&PlannedColumn::count);

    // Calculated columns come after the footer rows are settled, so they never switch a row on;
    // definitions beyond MaxCalcColumns are ignored, and CalcField0, CalcField1, ... follow the
    // definition index.
    for (int n = 0; n < calcs.size() && n < MaxCalcColumns; ++n) {
        PlannedColumn col;
        col.field = QStringLiteral("CalcField%1").arg(n);
        col.title = calcs.at(n).caption;
        col.titleLevels = QStringList{col.title};
        col.sortable = false;
        col.width = CalcColumnWidth;
        col.readOnly = true;
        col.rightAligned = true;
        col.calculated = true;
        col.calcIndex = n;
        plan.columns << col;
    }

    // Labels follow the column that is first now; when a saved layout moves the columns,
    // FooterLabelsFor gives them anew.
    if (!plan.columns.isEmpty())
        plan.footerLabels = FooterLabelsFor(plan, plan.columns.first());
    return plan;
}

} // namespace vek
