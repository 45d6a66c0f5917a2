#pragma once

#include "import/SourceError.h"
#include "import/SourceReader.h"

#include <QFile>
#include <QList>
#include <QVariantList>
#include <gtest/gtest.h>

namespace vek::test {

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QList<QVariantList> readRows(SourceTable &table)
{
    QList<QVariantList> rows;
    QVariantList row;
    while (table.next(row))
        rows << row;
    return rows;
}

// The one table of a file that holds one.
inline QList<QVariantList> readOnlyTable(const QString &path, SourceFieldList *fields = nullptr)
{
    const auto reader = SourceReader::open(path);
    const QStringList names = reader->tables();
    EXPECT_EQ(names.size(), 1);
    const auto table = reader->table(names.value(0));
    if (fields)
        *fields = table->fields();
    return readRows(*table);
}

inline QStringList namesOf(const SourceFieldList &fields)
{
    QStringList out;
    for (const SourceField &f : fields)
        out << f.name;
    return out;
}

// Each (what, bytes) written to path must be refused, by opening or by reading any of
// its tables, with a SourceError that names the file.
inline void expectRefused(const QString &path, const QList<std::pair<const char *, QByteArray>> &cases)
{
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    for (const auto &[what, bytes] : cases) {
        writeBytes(path, bytes);
        try {
            const auto reader = SourceReader::open(path);
            for (const QString &t : reader->tables())
                readRows(*reader->table(t));
            ADD_FAILURE() << what << " was read";
        } catch (const SourceError &e) {
            EXPECT_TRUE(e.message().contains(fileName)) << what << ": " << e.message().toStdString();
        }
    }
}

} // namespace vek::test
