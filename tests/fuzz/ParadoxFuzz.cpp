// Fuzz target for the Paradox reader: the input is the .db file and also its blob file,
// so that blob pointers lead somewhere.
#include "SourceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vek::fuzz::bytesOf(data, size);
    vek::fuzz::readSource("Paradox", QStringLiteral("t.db"), bytes, {{QStringLiteral("t.mb"), bytes}});
    return 0;
}
