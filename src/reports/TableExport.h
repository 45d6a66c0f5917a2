#pragma once

#include "ReportSource.h"

#include <QString>
#include <functional>
#include <optional>

namespace vek {

// Writes the rows of a table (the columns a grid shows) into a file: tab-separated or
// comma-separated text (RFC 4180), an HTML or RTF table, an Excel workbook with typed
// cells, a Word document holding one table, or rowset XML.
// A file is written under a temporary name and takes its name only when complete, so a
// failed or cancelled export leaves nothing half-written.
class TableExport {
public:
    enum class Format { Text, Html, Rtf, Xlsx, Csv, Docx, Xml };
    enum class Encoding { Gb18030, Utf8 };
    // Told after every row; returning false stops the export.
    using Progress = std::function<bool(int done, int total)>;

    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString error;
    };

    // The extension of a format, and the name with it appended unless the chosen name
    // already ends in it (any letter case; ".html" counts for HTML).
    static QString extension(Format format);
    static QString fileNameFor(const QString &chosen, Format format);
    // A format by its extension (also "doc", "xls", "html"); nothing for others.
    static std::optional<Format> formatFor(const QString &extension);

    static Result write(const ReportSource &source, Format format, const QString &path,
                        Encoding encoding = Encoding::Gb18030, const Progress &progress = {});
    // A file written whole under temp takes the name path (an older file goes); on
    // failure temp is removed.
    static Result moveIntoPlace(const QString &temp, const QString &path);

private:
    static Result writeText(const ReportSource &source, Format format, const QString &path, Encoding encoding,
                            const Progress &progress);
    static Result writeDocument(const ReportSource &source, Format format, const QString &path,
                                const Progress &progress);
    static Result writeXlsx(const ReportSource &source, const QString &path, const Progress &progress);
};

} // namespace vek
