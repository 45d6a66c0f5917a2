#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlRecord;

namespace vek {

class TDModule;

// One row of usys_system, its columns read and looked up by name, so that no reader
// depends on the order of a column list. Names are the catalog's and match without
// regard to case (the server folds them to lower case).
class SystemRow {
public:
    enum class Rows { All, Resources }; // Resources: the rows with a kind (Flag not empty)

    SystemRow() = default;
    // The columns of a record the caller read itself.
    explicit SystemRow(const QSqlRecord &record);

    // The row with id, or nothing. Throws DbError, also for a name that is not a column
    // of usys_system.
    static std::optional<SystemRow> read(TDModule &db, int id, const QStringList &columns);
    // Every row (or every resource row) in id order. Throws DbError.
    static QList<SystemRow> readAll(TDModule &db, const QStringList &columns, Rows rows = Rows::All);

    bool has(const QString &column) const { return indexOf(column) >= 0; }
    // The value of a column read; a column not read is a fault of the caller and throws DbError.
    QVariant value(const QString &column) const;
    QString text(const QString &column) const { return value(column).toString(); }
    // The text without the blanks fixed-width columns pad it with.
    QString trimmed(const QString &column) const { return text(column).trimmed(); }
    bool flag(const QString &column) const { return value(column).toBool(); }
    int number(const QString &column) const { return value(column).toInt(); }

private:
    int indexOf(const QString &column) const;

    QStringList m_columns;
    QVariantList m_values;
};

} // namespace vek
