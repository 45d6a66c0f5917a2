// Fuzz target for the CSV reader and writer. The first byte is the separator (a comma
// unless it is a semicolon or a tab), the rest is the text. Whatever the reader makes of a text, the writer must write it so that the
// reader gets the same rows back.
#include "FuzzCheck.h"
#include "platform/Csv.h"

using namespace vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QChar separator = data[0] == ';' || data[0] == '\t' ? QChar(data[0]) : QChar(u',');
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QList<QStringList> rows = Csv::parse(text, separator);
    QString written;
    for (const QStringList &row : rows) {
        fuzz::check(!row.isEmpty(), "Csv", QStringLiteral("a row without fields"));
        written += Csv::formatRow(row, separator) + QStringLiteral("\r\n");
    }
    const QList<QStringList> reread = Csv::parse(written, separator);
    fuzz::check(reread == rows, "Csv",
                QStringLiteral("%1 rows read, %2 after writing them as\n%3").arg(rows.size()).arg(reread.size()).arg(written));
    return 0;
}
