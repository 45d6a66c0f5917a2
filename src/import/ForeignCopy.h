#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace vek {

class TDModule;

// A file of another program (Access, Excel, dBase, Paradox, text), or a folder of dBase
// tables, browsed as plain tables: its tables are copied into a private library file that lives as long as this
// object. The file itself is never written; what is browsed is a read-only copy.
class ForeignCopy {
public:
    explicit ForeignCopy(const QString &sourcePath);

    QString sourcePath() const { return m_source; }
    // The private library file the tables are copied into.
    QString libraryPath() const;

    // Reports each table as it is copied: its name and the rows so far; false cancels.
    using Progress = std::function<bool(const QString &table, qint64 rows)>;
    // Copies every table of the file (the catalog's names left out) into db, which is
    // open on libraryPath(). Returns the tables' names, or nothing when cancelled.
    // Throws SourceError (the file cannot be read) or DbError.
    std::optional<QStringList> load(TDModule &db, const Progress &progress = {});

private:
    QString m_source;
    QTemporaryDir m_dir;
};

} // namespace vek
