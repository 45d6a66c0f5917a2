#pragma once

#include "import/SourceTable.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace vek {

class SqlDialect;
class TDModule;

// Copying one table of a source into the library as a new table: its name, its columns
// per engine, its rows. Types are kept (currency keeps its fraction, a source's
// auto-increment column becomes the identity key with its values), and an existing
// table is replaced in the same transaction that creates and fills the new one, so a
// failure leaves it as it was.
class TableImport {
public:
    // Source table names without the catalog's own, in any letter case.
    static QStringList withoutCatalogNames(const QStringList &names);
    // "Sheet1$" -> "Sheet1": the first "$" removed.
    static QString targetNameForTable(const QString &sourceTable);
    // "student.dbf" -> "STUDENT", "data.db" -> "DATA".
    static QString targetNameForFile(const QString &path);
    // A target name the import refuses: a catalog table's or one beginning "usys_".
    static bool isRefusedTarget(const QString &name);
    // The key column added to a source without one: "ID", else "ID1", "ID2", … the first
    // that no field has, in any letter case.
    static QString identityColumnName(const QStringList &fieldNames);

    static QString columnType(const SourceField &field, const SqlDialect &dialect);
    static QString createTableSql(const QString &table, const SourceFieldList &fields, const SqlDialect &dialect);

    using Progress = std::function<bool(qint64 rowsCopied)>; // false cancels
    // Creates table from source (dropping an existing one of that name when replace),
    // copies the rows when copyRows, all in one transaction. The rows the new table
    // holds, or nothing when progress cancelled (and nothing changed). Throws
    // SourceError or DbError, after rolling back.
    static std::optional<qint64> importTable(TDModule &db, SourceTable &source, const QString &table, bool copyRows,
                                             bool replace, const Progress &progress = {});

    // The window's texts.
    static QString existsQuestion(const QString &table);
    static QString importedMessage(const QString &table, std::optional<qint64> rows);
    static QString importedTablesMessage(int tables);
};

} // namespace vek
