#pragma once

#include "QueryTerm.h"

#include "dictionary/DictionaryKey.h"

#include <QPair>
#include <QStringList>

namespace vek {

class TDModule;

// The query builder's state for one record window: the fields it offers, the conditions
// the user added (or the expression typed by hand), and the sort order. It builds one
// condition with bound values and an ORDER BY; nothing the user typed reaches the SQL
// text.
class QueryBuilder {
public:
    // A table of more records gets no list of values to choose from.
    static constexpr int kValueListRecords = 12000;
    // The list stops once it holds more values than this.
    static constexpr int kMaxValues = 5000;

    // Reads the table's fields and captions and counts its records under rows (the
    // window's standing condition). Throws DbError.
    QueryBuilder(TDModule &db, const QString &table, Condition rows, const DictionaryKey &key);

    const QList<QueryField> &fields() const { return m_fields; }
    const QueryField *field(const QString &name) const;
    qint64 recordCount() const { return m_records; }

    // The distinct values of a field under the standing condition, for "可选值"; empty
    // when the table is too big for a list. Throws DbError.
    QStringList valueList(const QueryField &field) const;

    // Days of the date pop-up: "本年", "本季度", "本月", "本周" (the system's own weeks) and
    // "当天", around today.
    static QPair<QDate, QDate> dateSpan(const QString &choice, const QDate &today);

    // "添加": the term is checked first (a value its field cannot hold throws DbError
    // and nothing is added); the first term has no join.
    void add(QueryTerm term);
    // "删除": every condition goes.
    void clear();
    const QList<QueryTerm> &terms() const { return m_terms; }
    QStringList sentences() const;
    // The condition expression: one line a term, or what the user typed there.
    QString expression() const;
    // "编辑": the expression as typed by hand; it is read as a stored filter is, over this
    // table's fields only. Empty text goes back to the terms' lines.
    void setTypedExpression(const QString &text);
    bool expressionTyped() const { return m_typed; }

    // The sort: fields by name, in order, each descending or not.
    void setSort(const QList<QPair<QString, bool>> &sort) { m_sort = sort; }
    const QList<QPair<QString, bool>> &sort() const { return m_sort; }

    // The condition and ORDER BY to show. Throws DbError (the typed expression cannot be
    // read, a field is unknown).
    Condition condition(const QDate &today) const;
    QString orderBy() const;

private:
    TDModule &m_db;
    QString m_table;
    Condition m_rows;
    QList<QueryField> m_fields;
    qint64 m_records = 0;
    QList<QueryTerm> m_terms;
    QString m_typedText;
    bool m_typed = false;
    QList<QPair<QString, bool>> m_sort;
};

} // namespace vek
