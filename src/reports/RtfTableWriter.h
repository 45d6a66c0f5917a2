#pragma once

#include "TableExport.h"

class QIODevice;

namespace vek {

// A table as an RTF document: one table row per record, the titles in bold. Every
// character beyond ASCII goes out as \uN, so the file reads the same under any code page.
class RtfTableWriter {
public:
    // False when progress asked to stop.
    static bool write(QIODevice &out, const ReportSource &source, const TableExport::Progress &progress);
    // Text as RTF body text: escapes, \uN for the rest, \line for line breaks.
    static QByteArray escaped(const QString &text);
};

} // namespace vek
