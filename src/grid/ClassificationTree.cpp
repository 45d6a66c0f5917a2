/*
 * Builds the classification tree shown beside a grid. Up to three grouping fields are resolved
 * from captions, and one GROUP BY query with counts is folded into nested ClassNode levels. Counts
 * add up toward the root. Choice-list values with no records may then join as empty first-level
 * nodes. Every level is sorted by value, and the first level is then ordered by the choice list.
 * ClassNodeCondition and ClassNodeValues turn a chosen node's path back into a filter or field
 * values.
 */
#include "ClassificationTree.h"

#include "TableNames.h"

#include "platform/DbError.h"
#include "platform/PinyinCollation.h"
#include "platform/Query.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vek {

namespace {

QString displayText(const QVariant &v)
{
    // Dates show as yyyy-MM-dd and text is trimmed, so text made only of blanks counts as empty.
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString("yyyy-MM-dd");
    return v.toString().trimmed();
}

bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || displayText(v).isEmpty();
}

QString labelOf(const QString &text, int count, bool countsOn)
{
    // For example, "Red" with 12 gives "Red(12)".
    return countsOn ? text + "(" + QString::number(count) + ")" : text;
}

// Identity of a stored value among its siblings: its exact text, blanks included.
QString valueKey(const QVariant &v)
{
    // Unlike displayText, blanks are kept, so "A" and "A " become separate nodes.
    return v.metaType().id() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd") : v.toString();
}

// The child of parent holding value, made when missing. index maps the path of a node
// (its values joined) to its position among its siblings.
ClassNode &childFor(ClassNode &parent, QString &pathKey, QHash<QString, int> &index, const QVariant &value)
{
    // pathKey is extended in place, so the next call builds the child's key on top of it. The 0x1f
    // separator keeps ("ab","c") apart from ("a","bc").
    pathKey += QChar(0x1f) + valueKey(value);
    auto it = index.find(pathKey);
    if (it == index.end()) {
        ClassNode node;
        node.value = value;
        node.level = parent.level + 1;
        node.count = 0;
        node.path = parent.path;
        node.path << value;
        parent.children << node;
        // index stores a position, not a pointer, because appending to children can move the
        // nodes.
        it = index.insert(pathKey, int(parent.children.size()) - 1);
    }
    return parent.children[*it];
}

void finishLabels(ClassNode &node, bool countsOn)
{
    if (node.level > 0)
        node.label = labelOf(displayText(node.value), node.count, countsOn);
    // With counts off, every count becomes -1, the root's included.
    if (!countsOn)
        node.count = -1;
    for (ClassNode &c : node.children)
        finishLabels(c, countsOn);
}

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Values in the order the grid sorts them: numbers and dates by value, text in pinyin.
bool valueBefore(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b))
        return a.toDouble() < b.toDouble();
    // Mixed or non-numeric values compare by pinyin on their display text, so a number next to
    // text sorts as its digits.
    return ComparePinyin(displayText(a).toUtf8(), displayText(b).toUtf8()) < 0;
}

// Every level in value order, whatever the engine's own order of the groups.
void sortLevels(ClassNode &node)
{
    // stable_sort keeps equal values in the order the engine returned them.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const ClassNode &a, const ClassNode &b) { return valueBefore(a.value, b.value); });
    for (ClassNode &c : node.children)
        sortLevels(c);
}

void appendText(const ClassNode &node, QString &out)
{
    // A node at level n is indented by n tabs, so the root has none.
    out += QString(node.level, '\t') + node.label + '\n';
    for (const ClassNode &c : node.children)
        appendText(c, out);
}

} // namespace

QStringList ClassFields::list() const
{
    QStringList out;
    // The list stops at the first empty field, so f3 is ignored when f2 is empty.
    for (const QString &f : {f1, f2, f3}) {
        if (f.isEmpty())
            break;
        out << f;
    }
    return out;
}

ClassFields ResolveClassFields(const QString &k0, const QString &k1, const QString &k2,
                               const std::function<QString(const QString &caption)> &captionToName)
{
    ClassFields f;
    // With k0 blank, k1 and k2 move up to levels one and two and f3 stays empty. With k0 set, k2
    // counts only when k1 is set.
    if (k0.trimmed().isEmpty()) {
        f.f1 = k1.trimmed();
        f.f2 = k2.trimmed();
    } else {
        f.f1 = k0.trimmed();
        f.f2 = k1.trimmed();
        if (!f.f2.isEmpty())
            f.f3 = k2.trimmed();
    }
    // A second level needs a first one.
    if (f.f1.isEmpty()) {
        f.f1 = f.f2;
        f.f2.clear();
    }
    // A caption that maps to a field name is replaced; an unknown caption stays as given.
    for (QString *caption : {&f.f1, &f.f2, &f.f3}) {
        if (caption->isEmpty() || !captionToName)
            continue;
        const QString name = captionToName(*caption);
        if (!name.isEmpty())
            *caption = name;
    }
    return f;
}

ClassDialogChoice NormaliseClassChoice(const QString &a, const QString &b, const QString &c)
{
    ClassDialogChoice out;
    out.first = a;
    // Repeats are dropped: ("A","A","B") gives first A, an empty second and third B.
    out.second = b != a ? b : QString();
    out.third = (c != a && c != b) ? c : QString();
    return out;
}

ClassNode BuildClassTree(TDModule &db, const QString &table, const ClassFields &f, const Condition &base,
                         const QStringList &choiceList, const QString &rootCaption, bool countsOn,
                         bool hasAfterSaveSql)
{
    if (f.list().isEmpty())
        throw DbError(QStringLiteral("没有指定分组字段"));
    return BuildClassTree(db, TableNames(db, table), f, base, choiceList, rootCaption, countsOn, hasAfterSaveSql);
}

ClassNode BuildClassTree(TDModule &db, const TableNames &names, const ClassFields &f, const Condition &base,
                         const QStringList &choiceList, const QString &rootCaption, bool countsOn,
                         bool hasAfterSaveSql)
{
    const QStringList fields = f.list();
    if (fields.isEmpty())
        throw DbError(QStringLiteral("没有指定分组字段"));
    QStringList quoted;
    for (const QString &name : fields)
        quoted << names.field(name);
    // Fields A and B give SELECT A, B, COUNT(*) … GROUP BY A, B ORDER BY A, B, so the count sits
    // at column index depth.
    QString sql = "SELECT " + quoted.join(", ") + ", COUNT(*) FROM " + names.table();
    if (!base.isEmpty())
        sql += " WHERE " + base.sql();
    sql += " GROUP BY " + quoted.join(", ") + " ORDER BY " + quoted.join(", ");

    auto run = [&]() {
        auto q = std::make_unique<Query>(db);
        q->prepare(sql);
        q->bind(base.binds());
        q->exec();
        return q;
    };
    std::unique_ptr<Query> q;
    try {
        q = run();
    } catch (const DbError &) {
        // A second DbError propagates to the caller.
        q = run(); // once more, as a busy library may refuse the first time
    }

    ClassNode root;
    root.level = 0;
    root.count = 0;
    QHash<QString, int> index;
    QSet<QString> present;
    const int depth = int(fields.size());
    while (q->next()) {
        const int n = q->value(depth).toInt();
        root.count += n;
        const QVariant v1 = q->value(0);
        // present records every first-level text, blanks included, so choice-list values already
        // found in the data are not added again.
        present.insert(displayText(v1));
        // A row with a blank first value adds only to the root total.
        if (isEmptyValue(v1))
            continue;
        // Every row walks down from the root again: a node's address holds only until
        // one of its siblings is added.
        QString pathKey;
        ClassNode *node = &childFor(root, pathKey, index, v1);
        node->count += n;
        for (int i = 1; i < depth; ++i) {
            const QVariant v = q->value(i);
            // A blank deeper value ends the path, and the row counts at its last non-blank level.
            if (isEmptyValue(v))
                break;
            node = &childFor(*node, pathKey, index, v);
            node->count += n;
        }
    }
    finishLabels(root, countsOn);
    root.label = labelOf(rootCaption.isEmpty() ? QStringLiteral("全部") : rootCaption, root.count, countsOn);

    // With an after-save statement, no list-only nodes are added.
    if (!hasAfterSaveSql) {
        QSet<QString> added;
        for (const QString &line : choiceList) {
            const QString value = line.trimmed();
            if (value.isEmpty() || value == QStringLiteral("列表选择...") || present.contains(value)
                || added.contains(value))
                continue;
            added.insert(value);
            ClassNode node;
            node.value = value;
            node.level = 1;
            // The count matches what finishLabels gives, 0 with counts on and -1 with them off.
            node.count = countsOn ? 0 : -1;
            node.label = labelOf(value, 0, countsOn);
            node.path << QVariant(value);
            root.children << node;
        }
    }

    // A node keeps its place whether it has records or not: the values of the choice list
    // in its order, then the others in value order.
    sortLevels(root);
    // listed maps each distinct trimmed choice to the position where it first appears.
    QHash<QString, int> listed;
    for (const QString &line : choiceList) {
        const QString value = line.trimmed();
        if (!value.isEmpty() && !listed.contains(value))
            listed.insert(value, int(listed.size()));
    }
    if (!listed.isEmpty()) {
        // Unlisted nodes get listed.size(), which puts them after every listed one while the
        // stable sort keeps their value order. A list of B, A with nodes A, B, C gives B, A, C.
        auto place = [&](const ClassNode &n) { return listed.value(displayText(n.value), int(listed.size())); };
        std::stable_sort(root.children.begin(), root.children.end(),
                         [&](const ClassNode &a, const ClassNode &b) { return place(a) < place(b); });
    }
    return root;
}

Condition ClassNodeCondition(const SqlDialect &d, const ClassFields &f, const ClassNode &node)
{
    const QStringList fields{f.f1, f.f2, f.f3};
    QList<Condition> parts;
    // The path length is the node's depth. The root has an empty path and gives allOf over no
    // parts.
    for (int i = 0; i < node.path.size() && i < 3; ++i) {
        const QVariant &v = node.path.at(i);
        // A blank value becomes a null-or-empty test instead of an equality.
        parts << (isEmptyValue(v) ? Condition::isNullOrEmpty(d, fields.at(i))
                                  : Condition::compare(d, fields.at(i), Condition::Op::Eq, v));
    }
    return Condition::allOf(parts);
}

QList<QPair<QString, QVariant>> ClassNodeValues(const ClassFields &f, const ClassNode &node)
{
    const QStringList fields{f.f1, f.f2, f.f3};
    QList<QPair<QString, QVariant>> out;
    // Fields pair with path values by level, so a second-level node yields f1 and f2 with their
    // values.
    for (int i = 0; i < node.path.size() && i < 3; ++i)
        out << qMakePair(fields.at(i), node.path.at(i));
    return out;
}

QString ClassTreeText(const ClassNode &root)
{
    QString out;
    appendText(root, out);
    return out;
}

} // namespace vek
