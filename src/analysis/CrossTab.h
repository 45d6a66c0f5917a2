#pragma once

#include "dictionary/DictionaryKey.h"
#include "platform/ColumnInfo.h"
#include "platform/Condition.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <optional>

namespace vek {

class IniFile;
class TDModule;

// One entry of "统计列表": "sum(分数)" or "count(姓名)".
struct CrossAggregate {
    enum class Kind { Sum, Count };
    Kind kind = Kind::Count;
    QString field;

    QString text() const;
    // An entry as listed or stored; nothing for text that is neither form.
    static std::optional<CrossAggregate> parse(const QString &entry);
    friend bool operator==(const CrossAggregate &, const CrossAggregate &) = default;
};

// What the user chose: the grouping fields ("输出字段") and the aggregates.
struct CrossSetup {
    QStringList outputs;
    QList<CrossAggregate> aggregates;
};

// The grouped rows of a cross table: one row for each combination of the grouping
// fields' values (a field with a lookup shown by its name), with one value an aggregate.
struct CrossResult {
    QStringList dimensions; // the grouping fields
    QStringList measures;   // the aggregates' texts
    QList<QStringList> keys;
    QList<QVector<double>> values;
};

// The cross table of one table under a window's condition: which fields may be chosen,
// the last choice kept per table in the settings file, and the one grouping query (with
// lookup names joined in and every value bound).
class CrossTab {
public:
    // Reads the table's fields. Throws DbError.
    CrossTab(TDModule &db, const QString &table, Condition rows, const DictionaryKey &key);

    const QString &table() const { return m_table; }
    // "可选择字段": fields that group (no memo, binary or other kinds), in table order.
    QStringList fields() const;
    // Whether "求和" may be chosen for the field: numbers only.
    bool isSummable(const QString &field) const;

    // FieldList / SumList / AutoLoad of the table's section.
    static CrossSetup readSetup(const IniFile &ini, const QString &table);
    static bool autoLoad(const IniFile &ini, const QString &table);
    static bool writeSetup(IniFile &ini, const QString &table, const CrossSetup &setup, bool autoLoad);

    // Runs the grouping query. Throws DbError (the messages of an empty choice, a field
    // the table lacks, a sum of something that is not a number, or the engine's reason).
    CrossResult run(const CrossSetup &setup) const;

private:
    const ColumnInfo *column(const QString &name) const;

    TDModule &m_db;
    QString m_table;
    Condition m_rows;
    DictionaryKey m_key;
    ColumnList m_columns;
};

} // namespace vek
