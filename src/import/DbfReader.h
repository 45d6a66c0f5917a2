#pragma once

#include "import/SourceReader.h"

namespace vek {

// A dBase or FoxPro table (.dbf) and its memo file (.dbt or .fpt beside it). One table,
// named after the file. Deleted records are skipped; text is decoded by the code page of
// the language-driver byte, or by the bytes themselves when the file names none.
class DbfReader : public SourceReader {
public:
    explicit DbfReader(const QString &path);
    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) const override;

    // The code page a language-driver byte names, as QStringDecoder spells it; empty
    // when the byte names none.
    static QByteArray codePageOf(quint8 languageDriver);
};

} // namespace vek
