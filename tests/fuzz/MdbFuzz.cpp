// Fuzz target for the Access reader: the input is the .mdb file.
#include "SourceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vek::fuzz::readSource("Mdb", QStringLiteral("t.mdb"), vek::fuzz::bytesOf(data, size));
    return 0;
}
