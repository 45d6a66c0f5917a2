// Fuzz target for the reader of .csv and .txt files: the first byte picks the file's
// extension and the token rules, the rest is the file.
#include "SourceFuzz.h"
#include "import/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = vek::fuzz::bytesOf(data + 1, size - 1);
    if (data[0] % 3 == 2) {
        const QStringList tokens = vek::CsvReader::splitLine(QString::fromUtf8(bytes));
        vek::fuzz::check(!tokens.isEmpty(), "CsvReader", QStringLiteral("a line without tokens"));
        return 0;
    }
    vek::fuzz::readSource("CsvReader", data[0] % 3 ? QStringLiteral("t.txt") : QStringLiteral("t.csv"), bytes);
    return 0;
}
