#pragma once

#include "import/SingleTableReader.h"

namespace vek {

// A text file of separated values (.csv, .txt): one table named after the file, its first
// row the field names, every field text. The encoding is decided as for any outside text.
// Rfc4180 reads quoted fields with doubled quotes and line breaks; GridLines reads the
// grid export's own form, a record per line, each value trimmed.
class CsvReader : public SingleTableReader {
public:
    enum class Tokens { Rfc4180, GridLines };

    explicit CsvReader(const QString &path, Tokens tokens = Tokens::Rfc4180);

    // The values of one line the way the grid export's reader takes them: the rest of the
    // line is trimmed; a value that starts with a double quote runs to the closing quote
    // (a doubled one inside stands for one quote, an unclosed one runs to the end) and
    // whatever follows it up to the next comma is dropped; any other value runs to the
    // next comma and is trimmed.
    static QStringList splitLine(const QString &line);

protected:
    std::unique_ptr<SourceTable> openTable(const QString &name) const override;

private:
    Tokens m_tokens;
};

} // namespace vek
