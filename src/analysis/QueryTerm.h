#pragma once

#include "platform/ColumnInfo.h"
#include "platform/Condition.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vek {

// A field the query builder offers.
struct QueryField {
    QString name;
    QString caption;
    ColumnInfo::Kind kind = ColumnInfo::Kind::Text;

    bool isNumber() const;
    bool isDate() const { return kind == ColumnInfo::Kind::Date || kind == ColumnInfo::Kind::DateTime; }
    bool isText() const { return !isNumber() && !isDate() && kind != ColumnInfo::Kind::Boolean; }
};

enum class QueryOp { Eq, Ne, Gt, Ge, Lt, Le, Contains, StartsWith };

// One condition of the query builder: a field, an operator and the value as typed, or
// a span of days chosen from the date pop-up ("本季度" …), joined to the ones before.
struct QueryTerm {
    enum class Join { None, And, Or };
    Join join = Join::None;
    QueryField field;
    QueryOp op = QueryOp::Eq;
    QString value;
    QDate from, to;     // a span of days, both included (value then names it)

    bool isSpan() const { return from.isValid() && to.isValid(); }
};

// "等于" … "匹配".
QString QueryOpText(QueryOp op);
// The operators offered for a field: six comparisons, and "包含" and "匹配" for text.
QList<QueryOp> QueryOpsFor(const QueryField &field);

// The sentence of the condition list: "并且班级等于初一(1)班", "姓名等于 空".
QString QueryTermSentence(const QueryTerm &t);
// Its line of the condition expression, in the grammar of stored filters (values quoted
// there, bound when run).
QString QueryTermLine(const QueryTerm &t);
// The condition itself, values bound. A value the field cannot hold (a number field
// given letters, a date that is none) throws DbError saying so.
Condition QueryTermCondition(const SqlDialect &d, const QueryTerm &t);

} // namespace vek
