// Fuzz target for the .xlsx reader: the input is the workbook's zip file.
#include "SourceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vek::fuzz::readSource("Xlsx", QStringLiteral("t.xlsx"), vek::fuzz::bytesOf(data, size));
    return 0;
}
