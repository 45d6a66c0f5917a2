/*
 * Exports a ReportSource's columns and rows to a file in one of seven formats. write() picks the
 * route: xlsx goes through libxlsxwriter into a ".part" file that moveIntoPlace renames over the
 * target, docx is handed to DocxTableWriter, and RTF and rowset XML stream into a QSaveFile
 * through their writers. Text, HTML and CSV are built here into a QSaveFile with a chosen
 * encoding. The routes written here call the progress callback once per data row with (rows done,
 * total) and stop when it returns false, leaving the file at path untouched. extension, formatFor
 * and fileNameFor map between formats and file names.
 */
#include "TableExport.h"

#include "DocxTableWriter.h"
#include "ExportText.h"
#include "RowsetXmlWriter.h"
#include "RtfTableWriter.h"
#include "platform/Csv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace vek {

// Xlsx has no case of its own: it breaks out of the switch and takes the fallback return, so any
// value not matched above also yields "xlsx".
QString TableExport::extension(Format format)
{
    switch (format) {
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Html:
        return QStringLiteral("htm");
    case Format::Rtf:
        return QStringLiteral("rtf");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Docx:
        return QStringLiteral("docx");
    case Format::Xml:
        return QStringLiteral("xml");
    case Format::Xlsx:
        break;
    }
    return QStringLiteral("xlsx");
}

// Lower-cases first, then compares against each format's own extension, so "CSV" gives Csv. After
// that three aliases are tried: "html" (the HTML extension itself is "htm"), "xls" and "doc". Any
// other text gives nullopt.
std::optional<TableExport::Format> TableExport::formatFor(const QString &extension)
{
    const QString ext = extension.toLower();
    for (Format f : {Format::Text, Format::Html, Format::Rtf, Format::Xlsx, Format::Csv, Format::Docx, Format::Xml}) {
        if (ext == TableExport::extension(f))
            return f;
    }
    if (ext == QLatin1String("html"))
        return Format::Html;
    if (ext == QLatin1String("xls"))
        return Format::Xlsx;
    if (ext == QLatin1String("doc"))
        return Format::Docx;
    return std::nullopt;
}

// Keeps the chosen name when its suffix already matches the format in any letter case, and for
// HTML also when the suffix is "html". Otherwise the extension is appended, not substituted:
// "report" with Csv gives "report.csv", "report.txt" with Csv gives "report.txt.csv", and
// "report.HTML" with Html stays as it is.
QString TableExport::fileNameFor(const QString &chosen, Format format)
{
    const QString ext = extension(format);
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.compare(ext, Qt::CaseInsensitive) == 0
        || (format == Format::Html && suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0))
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

// Only dispatches. The encoding reaches writeText alone, and writeText forces UTF-8 for HTML, so
// it matters only for text and CSV.
TableExport::Result TableExport::write(const ReportSource &source, Format format, const QString &path,
                                       Encoding encoding, const Progress &progress)
{
    switch (format) {
    case Format::Xlsx:
        return writeXlsx(source, path, progress);
    case Format::Docx:
        return DocxTableWriter::write(source, path, progress);
    case Format::Rtf:
    case Format::Xml:
        return writeDocument(source, format, path, progress);
    case Format::Text:
    case Format::Html:
    case Format::Csv:
        break;
    }
    return writeText(source, format, path, encoding, progress);
}

// The RTF or XML writer streams into the save file and returns false when progress asked to stop.
// The QSaveFile then discards its temporary file, so an existing file at path is left as it was;
// only commit() puts the new content under path.
TableExport::Result TableExport::writeDocument(const ReportSource &source, Format format, const QString &path,
                                               const Progress &progress)
{
    Result r;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = file.errorString();
        return r;
    }
    const bool done = format == Format::Rtf ? RtfTableWriter::write(file, source, progress)
                                            : RowsetXmlWriter::write(file, source, progress);
    if (!done) {
        file.cancelWriting();
        r.cancelled = true;
        return r;
    }
    if (!file.commit()) {
        r.error = file.errorString();
        return r;
    }
    r.ok = true;
    return r;
}

// Builds text, HTML or CSV into a QString and encodes it in chunks into a QSaveFile. Text and CSV
// lines end in CRLF, HTML rows in "\n". The header comes from ExportText::titles and each data row
// from ExportText::cell. Progress is consulted after every row, and a stop discards the save file,
// so neither buffered nor already flushed text reaches path.
TableExport::Result TableExport::writeText(const ReportSource &source, Format format, const QString &path,
                                           Encoding encoding, const Progress &progress)
{
    Result r;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = file.errorString();
        return r;
    }
    // HTML says its own encoding; text files are GB18030 unless UTF-8 is asked for.
    QStringEncoder encoder = format == Format::Html || encoding == Encoding::Utf8
        ? QStringEncoder(QStringConverter::Utf8)
        : QStringEncoder("GB18030");
    const QList<ReportColumn> cols = source.columns();
    // The separator is also handed to Csv::quoteField with every CSV field.
    const QChar sep = format == Format::Csv ? QLatin1Char(',') : QLatin1Char('\t');
    // Lines gather in one text encoded a piece at a time: a converter call per line
    // costs more than the line.
    QString text;
    // Writes the encoded buffer and empties it. This runs when the buffer reaches 64K characters
    // and once at the end. A failed write surfaces as a failed commit().
    auto flush = [&] {
        file.write(encoder.encode(text));
        text.clear();
    };
    auto line = [&](const QStringList &cells) {
        // Each cell is HTML-escaped. Then CRLF and lone CR become LF before LF becomes <br/>, so a
        // CRLF yields one <br/>, not two.
        if (format == Format::Html) {
            text += QLatin1String("<tr>");
            for (const QString &c : cells)
                text += QLatin1String("<td>")
                    + c.toHtmlEscaped()
                          .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                          .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                          .replace(QLatin1Char('\n'), QLatin1String("<br/>"))
                    + QLatin1String("</td>");
            text += QLatin1String("</tr>\n");
        } else {
            for (qsizetype i = 0; i < cells.size(); ++i) {
                if (i > 0)
                    text += sep;
                if (format == Format::Csv) {
                    text += Csv::quoteField(cells.at(i), sep);
                } else {
                    // Tabs and line breaks inside a value would split it: they become blanks.
                    QString c = cells.at(i);
                    // CRLF is replaced before lone LF and CR, so it turns into one blank, not two.
                    text += c.replace(QLatin1Char('\t'), QLatin1Char(' '))
                                .replace(QLatin1String("\r\n"), QLatin1String(" "))
                                .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                .replace(QLatin1Char('\r'), QLatin1Char(' '));
                }
            }
            text += QLatin1String("\r\n");
        }
        // With 64K characters as the limit, a table of 80-character lines is encoded and written
        // about every 820 lines rather than once per line.
        if (text.size() >= 64 * 1024)
            flush();
    };
    // The HTML prologue is plain ASCII and goes straight to the file before any encoded text. Its
    // charset says utf-8, which matches the encoder that HTML always gets.
    if (format == Format::Html)
        file.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/></head><body>\n<table border=\"1\">\n");
    const QStringList titles = ExportText::titles(cols);
    // HTML titles become <th> cells and bypass line(), so they are only escaped, without the
    // line-break handling data cells get.
    if (format == Format::Html) {
        QString head = QStringLiteral("<tr>");
        for (const QString &t : titles)
            head += QLatin1String("<th>") + t.toHtmlEscaped() + QLatin1String("</th>");
        text += head + QLatin1String("</tr>\n");
    } else {
        line(titles);
    }
    const int rows = source.rowCount();
    QStringList cells;
    for (int row = 0; row < rows; ++row) {
        cells.clear();
        // A CSV file is read back into tables: a binary value gets no mark there.
        for (int c = 0; c < cols.size(); ++c)
            cells << ExportText::cell(source, row, c, cols.at(c).kind,
                                      format == Format::Csv ? ExportText::Binary::Empty : ExportText::Binary::Mark);
        line(cells);
        // Progress receives rows done and the total, so row 0 reports (1, rows). Returning false
        // discards the save file, and any chunks already flushed vanish with it.
        if (progress && !progress(row + 1, rows)) {
            file.cancelWriting();
            r.cancelled = true;
            return r;
        }
    }
    if (format == Format::Html)
        text += QLatin1String("</table>\n</body></html>\n");
    // The last flush writes the remaining rows and, for HTML, the closing tags. commit() then
    // replaces path.
    flush();
    if (!file.commit()) {
        r.error = file.errorString();
        return r;
    }
    r.ok = true;
    return r;
}

namespace {

// n digits of t from position at; -1 when they are not all digits.
int digitsAt(QStringView t, int at, int n)
{
    // Callers check the length first, so t holds at least at+n characters. Example: reading "09"
    // at 0 for 2 digits gives 9.
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// A date or date-time text as the library stores it ("yyyy-MM-dd[ HH:mm[:ss]]"), read
// by hand: a workbook of many rows reads one for every date cell.
std::optional<QDateTime> parseStoredDate(QStringView t)
{
    // Positions are fixed, with dashes at 4 and 7, so a bare date is exactly 10 long. A non-digit
    // anywhere makes digitsAt give -1, and a QDate or QTime with -1 is invalid, which rejects the
    // text.
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    const QDate date(digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2));
    if (!date.isValid())
        return std::nullopt;
    if (t.size() == 10)
        return QDateTime(date, QTime(0, 0));
    // Beyond the date, only lengths 16 (with minutes) and 19 (with seconds) pass, with a space or
    // 'T' at 10 and a colon at 13.
    if ((t.size() != 16 && t.size() != 19) || (t[10] != u' ' && t[10] != u'T') || t[13] != u':')
        return std::nullopt;
    // Length 16 means seconds 0, so "14:07" gives 14:07:00. At length 19 a missing colon at 16
    // forces -1 and therefore an invalid time.
    const int second = t.size() == 19 ? (t[16] == u':' ? digitsAt(t, 17, 2) : -1) : 0;
    const QTime time(digitsAt(t, 11, 2), digitsAt(t, 14, 2), second);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// Accepts a QDate (taken at midnight), a QDateTime, or any other value whose trimmed text parses
// as above. Anything else leaves dt invalid and gives nullopt. Seconds go across as a double, with
// milliseconds dropped.
std::optional<lxw_datetime> storedDate(const QVariant &v)
{
    QDateTime dt;
    if (v.typeId() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.typeId() == QMetaType::QDateTime)
        dt = v.toDateTime();
    else {
        const QString text = v.toString();
        if (std::optional<QDateTime> parsed = parseStoredDate(QStringView(text).trimmed()))
            dt = *parsed;
    }
    if (!dt.isValid())
        return std::nullopt;
    return lxw_datetime{dt.date().year(), dt.date().month(), dt.date().day(),
                        dt.time().hour(), dt.time().minute(), double(dt.time().second())};
}

} // namespace

// Writes into path + ".part" with libxlsxwriter, then renames it over path. Row 0 holds bold
// titles, and data row n goes to sheet row n+1. Number columns become numeric cells when their
// text parses as a double. Date and DateTime columns become date cells with their own number
// format when storedDate reads them. Everything else, including values failing those checks, is
// written as text.
TableExport::Result TableExport::writeXlsx(const ReportSource &source, const QString &path, const Progress &progress)
{
    Result r;
    // Written beside the target and renamed at the end.
    const QString temp = path + QStringLiteral(".part");
    // A stale .part from an earlier run is removed so the workbook starts fresh.
    QFile::remove(temp);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as they are written: big tables fit
    options.tmpdir = nullptr;
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook *book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        r.error = QStringLiteral("cannot create %1").arg(temp);
        return r;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    const QList<ReportColumn> cols = source.columns();
    for (int c = 0; c < cols.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), cols.at(c).title.toUtf8().constData(), bold);
        // Width converts shown pixels to character units at 7 pixels each, with a floor of 6: 140
        // pixels gives 20, and 28 pixels gives 4, which is raised to 6.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(6.0, cols.at(c).width / 7.0), nullptr);
    }
    const int rows = source.rowCount();
    // Constant-memory mode takes cells row by row in ascending order, which this loop keeps by
    // finishing each row before the next.
    for (int row = 0; row < rows; ++row) {
        const lxw_row_t out = lxw_row_t(row + 1);
        for (int c = 0; c < cols.size(); ++c) {
            const ReportColumn::Kind kind = cols.at(c).kind;
            const lxw_col_t col = lxw_col_t(c);
            if (kind == ReportColumn::Kind::Number) {
                bool ok = false;
                // The value goes through its text, so "1e3" becomes 1000, while "12a" fails and
                // drops to the text branch.
                const double d = source.value(row, c).toString().toDouble(&ok);
                if (ok) {
                    worksheet_write_number(sheet, out, col, d, nullptr);
                    continue;
                }
            } else if (kind == ReportColumn::Kind::Date || kind == ReportColumn::Kind::DateTime) {
                if (std::optional<lxw_datetime> dt = storedDate(source.value(row, c))) {
                    worksheet_write_datetime(sheet, out, col, &*dt,
                                             kind == ReportColumn::Kind::Date ? dateFormat : dateTimeFormat);
                    continue;
                }
            }
            // Text stays text: "00123" and ID-card numbers keep every digit.
            const QString text = ExportText::cell(source, row, c, kind);
            // An empty text writes no cell at all, so the cell stays blank.
            if (!text.isEmpty())
                worksheet_write_string(sheet, out, col, text.toUtf8().constData(), nullptr);
        }
        // On a stop the workbook is still closed, which frees it. The half-written .part is then
        // deleted and path is untouched.
        if (progress && !progress(row + 1, rows)) {
            workbook_close(book);
            QFile::remove(temp);
            r.cancelled = true;
            return r;
        }
    }
    // Closing is what writes the workbook file. Any error removes the .part and reports the
    // library's message.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        QFile::remove(temp);
        r.error = QString::fromUtf8(lxw_strerror(err));
        return r;
    }
    return moveIntoPlace(temp, path);
}

// The old file is removed first because QFile::rename does not overwrite an existing target. If
// the rename still fails, temp is removed and the error names it.
TableExport::Result TableExport::moveIntoPlace(const QString &temp, const QString &path)
{
    Result r;
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        r.error = QStringLiteral("cannot rename %1").arg(temp);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace vek
