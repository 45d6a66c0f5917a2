/*
 * Plans the boxes of a retrieval form from a table's columns and turns what the user typed into
 * them into one condition. PlanRetrieval picks the columns, either those named in queryFields or
 * every text, number and date column, and lays them out in rows of one or two boxes.
 * RetrievalCondition then walks the boxes and the inputs in step, so the inputs must come in the
 * order of the boxes PlanRetrieval returned. Range kinds take a lower and an upper entry, while
 * text takes one entry matched by containment. An unreadable number or date throws DbError, so no
 * condition is returned at all.
 */
#include "RetrievalQuery.h"

#include "platform/StoredFilter.h"
#include "platform/DbError.h"

#include <QStringList>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

// Columns past this count are not planned, even when queryFields names them.
constexpr int kMaxBoxes = 50;

// These kinds get an upper box, and dates are compared by range like numbers.
bool isRangeKind(Kind k)
{
    return k == Kind::Integer || k == Kind::Float || k == Kind::Currency || k == Kind::Date || k == Kind::DateTime;
}

bool offeredByKind(Kind k)
{
    return k == Kind::Text || isRangeKind(k);
}

// A bad entry throws instead of yielding a default, so nothing is filtered on a made-up number.
double numberOf(const QString &text)
{
    const auto n = ReadNumberText(text);
    if (!n)
        throw DbError(QStringLiteral("输入非法的数值！"));
    return *n;
}

QDate dateOf(const QString &text)
{
    const auto d = ReadDateText(text);
    if (!d)
        throw DbError(QStringLiteral("输入非法的日期！"));
    return *d;
}

} // namespace

QList<RetrievalBox> PlanRetrieval(const ColumnList &columns, const QString &queryFields)
{
    QStringList named;
    // Names are kept upper-cased, so "name, Age" matches columns NAME and age. Blank entries
    // between commas are dropped.
    for (const QString &n : queryFields.split(',', Qt::SkipEmptyParts)) {
        if (!n.trimmed().isEmpty())
            named << n.trimmed().toUpper();
    }
    QList<RetrievalBox> boxes;
    bool rowOpenForText = false; // the last box is a text box alone in its row
    int row = -1;
    for (const ColumnInfo &c : columns) {
        if (boxes.size() >= kMaxBoxes)
            break;
        // The column order decides the box order, not the order of queryFields. Named columns are
        // taken whatever their kind.
        if (named.isEmpty() ? !offeredByKind(c.kind) : !named.contains(c.name.toUpper()))
            continue;
        RetrievalBox b;
        b.field = c.name;
        b.kind = c.kind;
        b.browseButton = c.kind == Kind::Text;
        b.hasUpper = isRangeKind(c.kind);
        if (b.hasUpper)
            b.upperLabel = c.kind == Kind::DateTime ? QStringLiteral("至:") : QStringLiteral("小于等于:");
        // For example, columns Text A, Text B, Text C and Integer D give row 0 (A at 120, B at
        // 410), row 1 (C at 120) and row 2 (D at 120). A range box always takes a row of its own
        // and closes any open row.
        if (c.kind == Kind::Text && rowOpenForText) {
            // Two text boxes share a row; a third starts the next one.
            b.row = row;
            b.left = 410;
            rowOpenForText = false;
        } else {
            b.row = ++row;
            b.left = 120;
            rowOpenForText = c.kind == Kind::Text;
        }
        boxes << b;
    }
    return boxes;
}

Condition RetrievalCondition(const SqlDialect &d, const QList<RetrievalBox> &boxes, const QList<RetrievalInput> &inputs)
{
    QList<Condition> parts;
    // The loop stops at the shorter list, so boxes without inputs add nothing.
    for (int i = 0; i < boxes.size() && i < inputs.size(); ++i) {
        const RetrievalBox &b = boxes[i];
        const QString lower = inputs[i].lower.trimmed();
        // Upper text given for a box without an upper bound is ignored.
        const QString upper = b.hasUpper ? inputs[i].upper.trimmed() : QString();
        using Op = Condition::Op;
        if (b.kind == Kind::Date || b.kind == Kind::DateTime) {
            const bool stamp = b.kind == Kind::DateTime;
            // For a day D on a Date field, D alone gives = D, and D with an upper day E gives >= D
            // and <= E. On a DateTime field, D alone gives >= D and < D+1.
            if (!lower.isEmpty()) {
                const QDate from = dateOf(lower);
                if (!upper.isEmpty())
                    parts << Condition::compare(d, b.field, Op::Ge, from);
                else if (stamp) // a lone date on a date-time field: that whole day
                    parts << (Condition::compare(d, b.field, Op::Ge, from)
                              && Condition::compare(d, b.field, Op::Lt, from.addDays(1)));
                else
                    parts << Condition::compare(d, b.field, Op::Eq, from);
            }
            // With the upper day E alone on a DateTime field, the condition is < E+1.
            if (!upper.isEmpty()) {
                const QDate to = dateOf(upper);
                // The end day's records keep their time of day.
                parts << (stamp ? Condition::compare(d, b.field, Op::Lt, to.addDays(1))
                                : Condition::compare(d, b.field, Op::Le, to));
            }
        } else if (b.hasUpper) {
            // For example, lower 5 alone gives = 5; lower 5 with upper 10 gives >= 5 and <= 10;
            // upper 10 alone gives <= 10.
            if (!lower.isEmpty())
                parts << Condition::compareNumber(d, b.field, upper.isEmpty() ? Op::Eq : Op::Ge, numberOf(lower));
            if (!upper.isEmpty())
                parts << Condition::compareNumber(d, b.field, Op::Le, numberOf(upper));
        } else if (!lower.isEmpty()) {
            parts << Condition::contains(d, b.field, lower);
        }
    }
    return Condition::allOf(parts);
}

// A blank entry passes because RetrievalCondition skips blank inputs. This lets a box be checked
// before the condition is built.
bool IsRetrievalNumber(const QString &text)
{
    return text.trimmed().isEmpty() || ReadNumberText(text).has_value();
}

} // namespace vek
