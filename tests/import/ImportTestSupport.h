#pragma once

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

} // namespace vek::test
