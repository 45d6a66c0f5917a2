// Fuzz target for the dBase reader: the input is the .dbf, and its tail from the first
// 0x1A on is also its memo file, so that memo pointers lead somewhere.
#include "SourceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vek::fuzz::bytesOf(data, size);
    const qsizetype end = bytes.indexOf('\x1A');
    const QByteArray memo = end < 0 ? QByteArray() : bytes.mid(end);
    vek::fuzz::readSource("Dbf", QStringLiteral("t.dbf"), bytes, {{QStringLiteral("t.fpt"), memo}, {QStringLiteral("t.dbt"), memo}});
    return 0;
}
