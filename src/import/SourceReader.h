#pragma once

#include "import/SourceTable.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vek {

// A file of another program seen as tables: an Access database, the sheets of a
// workbook, a Paradox or dBase table, a text file. open() picks the reader by the
// file's extension; every failure is a SourceError naming the file.
class SourceReader {
public:
    virtual ~SourceReader() = default;

    static std::unique_ptr<SourceReader> open(const QString &path);
    // The extensions open() knows, lower case, without the dot.
    static QStringList extensions();

    QString path() const { return m_path; }
    virtual QStringList tables() const = 0;
    virtual std::unique_ptr<SourceTable> table(const QString &name) const = 0;

protected:
    explicit SourceReader(const QString &path) : m_path(path) {}
    // The table asked for, or a SourceError that says it is not there.
    void requireTable(const QString &name) const;

private:
    QString m_path;
};

} // namespace vek
