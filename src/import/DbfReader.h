#pragma once

#include "import/SingleTableReader.h"

namespace vek {

// A dBase or FoxPro table (.dbf) and its memo file (.dbt or .fpt beside it). One table,
// named after the file. Deleted records are skipped; text is decoded by the code page of
// the language-driver byte, or by the bytes themselves when the file names none.
class DbfReader : public SingleTableReader {
public:
    explicit DbfReader(const QString &path);

    // The code page a language-driver byte names, as QStringDecoder spells it; empty
    // when the byte names none.
    static QByteArray codePageOf(quint8 languageDriver);

protected:
    std::unique_ptr<SourceTable> openTable(const QString &name) const override;
};

} // namespace vek
