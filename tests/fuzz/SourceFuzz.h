#pragma once

// What the fuzz targets of the import readers share: the input becomes a file (and its
// companions, a memo or blob file) in a folder of its own, and the reader must either
// read every table to the end or refuse with a SourceError. Anything else - a crash, a
// hang, another exception - is a finding.
#include "FuzzCheck.h"
#include "import/SourceError.h"
#include "import/SourceReader.h"

#include <QFile>
#include <QTemporaryDir>

namespace vek::fuzz {

inline void readSource(const char *target, const QString &fileName, const QByteArray &bytes,
                       const QList<std::pair<QString, QByteArray>> &companions = {})
{
    static QTemporaryDir dir;
    const auto put = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size(), target,
              QStringLiteral("cannot write ") + f.fileName());
    };
    put(fileName, bytes);
    for (const auto &[name, data] : companions)
        put(name, data);
    try {
        const auto reader = SourceReader::open(dir.filePath(fileName));
        for (const QString &name : reader->tables()) {
            const auto table = reader->table(name);
            const qsizetype width = table->fields().size();
            QVariantList row;
            while (table->next(row))
                check(row.size() == width, target, QStringLiteral("a row of %1 values for %2 fields").arg(row.size()).arg(width));
        }
    } catch (const SourceError &) {
        // refused, as a damaged file should be
    }
    for (const auto &[name, data] : companions)
        QFile::remove(dir.filePath(name));
}

} // namespace vek::fuzz
