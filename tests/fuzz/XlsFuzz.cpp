// Fuzz target for the .xls reader: the input is the workbook file.
#include "SourceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vek::fuzz::readSource("Xls", QStringLiteral("t.xls"), vek::fuzz::bytesOf(data, size));
    return 0;
}
