/*
 * Tests TableExport by writing a TableSource to CSV, text, HTML, RTF, Word, workbook and XML
 * files, then reading each file back with a separate reader. Those readers are Csv::parse,
 * QXmlStreamReader, the system unzip and a small RTF tokenizer. awkward() supplies cells that each
 * format finds hard to carry. withPicture() builds on it, adding a binary column, a date-time
 * column and NULL cells so that empty and NULL can be told apart. Further tests cover file names
 * and extension lookup, strict reading of workbook dates, and that a cancelled or failed export
 * leaves no file, not even a ".part", and keeps an existing file.
 */
#include "ReportFixture.h"
#include "platform/Csv.h"
#include "reports/TableExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace vek;
using vek::test::TableSource;

namespace {

// Chinese text, a value with every character CSV must quote, an empty cell, a number
// kept as text, a date and a long number.
TableSource awkward()
{
    // Kinds decide how a cell is written. "00123" and the 18-digit value are Text, so their
    // leading zero and every digit must survive, while "12345678901" is a Number.
    TableSource s;
    s.cols = {{"姓名", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Text},
              {"备注", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Text},
              {"编号", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Text},
              {"出生日期", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Date},
              {"成绩", 80, Qt::AlignRight, Qt::AlignLeft, true, ReportColumn::Kind::Number}};
    // The note holds a comma, quotes and CR LF, so CSV must quote it and double the quotes.
    s.rows = {{"张三", "甲,乙 \"丙\"\r\n第二行", "00123", "2013-05-11", "506.5"},
              {"李四", "", "110105199001011234", "", "12345678901"}};
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One member of a zip file, through the system's unzip.
QByteArray unzipped(const QString &zip, const QString &member)
{
    // "-p" sends the member's bytes to standard output. A missing member or a failed run gives
    // empty output, which the callers check for.
    QProcess p;
    p.start("unzip", {"-p", zip, member});
    p.waitForFinished();
    return p.readAllStandardOutput();
}

} // namespace

// The extension is matched without regard to case, so "data.CSV" is kept. "datacsv" has no dot and
// gains ".csv". Html accepts both ".htm" and ".html". A name with another format's extension keeps
// it and gets the right one added after it.
TEST(TableExport, FileNamesGetTheirExtensionOnce)
{
    using F = TableExport::Format;
    struct Case {
        const char *chosen;
        F format;
        const char *result;
    };
    for (const Case &c : {Case{"data", F::Csv, "data.csv"}, Case{"data.CSV", F::Csv, "data.CSV"},
                          Case{"datacsv", F::Csv, "datacsv.csv"}, Case{"r.htm", F::Html, "r.htm"},
                          Case{"r.html", F::Html, "r.html"}, Case{"a.txt", F::Xlsx, "a.txt.xlsx"}})
        EXPECT_EQ(TableExport::fileNameFor(c.chosen, c.format), c.result) << c.chosen;
}

TEST(TableExport, CsvRoundTripsInGb18030OrUtf8)
{
    const TableSource src = awkward();
    QTemporaryDir dir;
    for (auto encoding : {TableExport::Encoding::Gb18030, TableExport::Encoding::Utf8}) {
        // Both encodings write to the same path, so each pass replaces the file from the pass
        // before.
        const QString path = dir.filePath("out.csv");
        ASSERT_TRUE(TableExport::write(src, TableExport::Format::Csv, path, encoding).ok);
        const QByteArray bytes = readAll(path);
        // The UTF-8 file must begin directly with the title text, so no byte order mark may come
        // first.
        EXPECT_TRUE(bytes.startsWith(encoding == TableExport::Encoding::Utf8 ? QString("姓名").toUtf8()
                                                                             : QByteArray("\xd0\xd5\xc3\xfb")));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringDecoder decode(encoding == TableExport::Encoding::Utf8 ? "UTF-8" : "GB18030");
        // The embedded CR LF stays inside its quoted cell, so the parser must still find exactly
        // three rows: the titles and two records.
        const QList<QStringList> rows = Csv::parse(decode(bytes));
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0], QStringList({"姓名", "备注", "编号", "出生日期", "成绩"}));
        EXPECT_EQ(rows[1], src.rows[0]);
        EXPECT_EQ(rows[2], src.rows[1]);
    }
    // No rows: the title line alone, still a file.
    TableSource empty = awkward();
    empty.rows.clear();
    const QString path = dir.filePath("empty.csv");
    // Written without an encoding argument and read back as GB18030.
    ASSERT_TRUE(TableExport::write(empty, TableExport::Format::Csv, path).ok);
    EXPECT_EQ(QString(QStringDecoder("GB18030")(readAll(path))), QString("姓名,备注,编号,出生日期,成绩\r\n"));
}

TEST(TableExport, TextAndHtmlKeepOneRecordALine)
{
    const TableSource src = awkward();
    QTemporaryDir dir;
    const QString txt = dir.filePath("out.txt");
    ASSERT_TRUE(TableExport::write(src, TableExport::Format::Text, txt).ok);
    // Splitting on CR LF gives four pieces: the title line, two records, and the empty piece after
    // the final CR LF.
    const QStringList lines = QString(QStringDecoder("GB18030")(readAll(txt))).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // three lines and the end
    // In text output, the line break inside a cell turns into a space, which keeps one record to a
    // line.
    EXPECT_EQ(lines[1].split('\t'), QStringList({"张三", "甲,乙 \"丙\" 第二行", "00123", "2013-05-11", "506.5"}));

    const QString htm = dir.filePath("out.htm");
    ASSERT_TRUE(TableExport::write(src, TableExport::Format::Html, htm).ok);
    // The doctype line is cut off so the rest can be read as XML. This needs the HTML to be
    // well-formed XML.
    QXmlStreamReader xml(readAll(htm).mid(QByteArray("<!DOCTYPE html>\n").size()));
    QStringList cells;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && (xml.name() == u"td" || xml.name() == u"th"))
            cells << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // 5 header cells and 5 data cells for each of the 2 records make 15.
    ASSERT_EQ(cells.size(), 15);
    // readElementText with IncludeChildElements drops the <br/>, so the two lines read back joined
    // together.
    EXPECT_EQ(cells[6], "甲,乙 \"丙\"第二行"); // the line break is a <br/>
    EXPECT_TRUE(readAll(htm).contains("&quot;丙&quot;<br/>第二行"));
}

TEST(TableExport, WorkbookCellsKeepTheirTypes)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "no unzip to read the workbook";
    const TableSource src = awkward();
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    const TableExport::Result r = TableExport::write(src, TableExport::Format::Xlsx, path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The workbook is written under a ".part" name first; after success no ".part" may remain.
    EXPECT_FALSE(QFile::exists(path + ".part"));
    const QString sheet = QString::fromUtf8(unzipped(path, "xl/worksheets/sheet1.xml"));
    const QString strings = QString::fromUtf8(unzipped(path, "xl/sharedStrings.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // Text cells are shared strings (t="s") or inline strings; numbers and dates are plain values.
    EXPECT_TRUE(sheet.contains("<c r=\"E2\"><v>506.5</v></c>") || sheet.contains("<c r=\"E2\" s=\"0\"><v>506.5</v>"))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<v>12345678901</v>"));
    // 2013-05-11 is day 41405 of Excel's calendar.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"D2\" s=\"\\d+\"><v>41405</v>")));
    const QString all = sheet + strings;
    EXPECT_TRUE(all.contains("00123"));
    EXPECT_TRUE(all.contains("110105199001011234"));
    EXPECT_TRUE(all.contains("张三"));
    // B3 is the second record's empty note; an empty text cell gets no element at all.
    EXPECT_FALSE(sheet.contains("<c r=\"B3\"")) << "an empty cell is left out";

    int calls = 0;
    const TableExport::Result stopped =
        TableExport::write(src, TableExport::Format::Xlsx, dir.filePath("stop.xlsx"), {}, [&](int, int) {
            // The first call gets 1 < 1, which is false, so the export is cancelled at once.
            return ++calls < 1;
        });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(QFile::exists(dir.filePath("stop.xlsx")));
    EXPECT_FALSE(QFile::exists(dir.filePath("stop.xlsx.part")));
}

namespace {

// The awkward table with a picture column, NULL cells and a date-time: what the files
// that keep types or NULLs must tell apart.
class NullableSource : public TableSource {
public:
    // Pairs of (row, column) that read as NULL; every other cell is plain text.
    QSet<std::pair<int, int>> nulls;
    bool isNull(int row, int column) const override { return nulls.contains({row, column}); }
};

NullableSource withPicture()
{
    NullableSource s;
    // Assigns the awkward table into the TableSource part, leaving the empty nulls set in place.
    static_cast<TableSource &>(s) = awkward();
    s.cols.append(ReportColumn{"照片", 60, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Binary});
    s.cols.append(ReportColumn{"登记时间", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::DateTime});
    // The first record's picture holds a stored text that the RTF and Word writers replace with
    // their own.
    s.rows[0] << "(二进制数据)" << "2020-01-02 08:30:00";
    s.rows[1] << "" << "";
    // In the second record, the note, birth date, picture and time are NULL, while the empty-text
    // cells 2 and 4 are not.
    s.nulls = {{1, 1}, {1, 3}, {1, 5}, {1, 6}};
    return s;
}

// The text of every <w:tc> of a Word document, row by row; <w:br/> reads as "\n".
QList<QStringList> docxCells(const QByteArray &xml, QString *error)
{
    QList<QStringList> rows;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // Elements are matched by local name only, so their prefixes and namespaces do not matter.
        r.readNext();
        if (!r.isStartElement())
            continue;
        // The rows.isEmpty() checks skip any <w:tc>, <w:t> or <w:br/> that comes before the first
        // table row.
        if (r.name() == u"tr")
            rows.append(QStringList());
        else if (r.name() == u"tc" && !rows.isEmpty())
            rows.last().append(QString());
        else if (r.name() == u"t" && !rows.isEmpty())
            rows.last().last() += r.readElementText();
        else if (r.name() == u"br" && !rows.isEmpty())
            rows.last().last() += '\n';
    }
    // The error is written only when the reader fails; otherwise the caller's string is left as it
    // was.
    if (r.hasError())
        *error = r.errorString();
    return rows;
}

// The cells of an RTF table read with a reader of its own: control words dropped, \uN?
// decoded, \line a line break, cells ended by \cell and rows by \row.
QList<QStringList> rtfCells(const QByteArray &rtf)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    static const QRegularExpression token(R"(\\u(-?\d+)\??|\\([a-z]+)(-?\d+)? ?|\\([\\{}])|([{}\r\n])|([^\\{}\r\n]+))");
    // The file is read as Latin-1, so each byte becomes one character and the escapes are read as
    // written.
    auto it = token.globalMatch(QString::fromLatin1(rtf));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString word = m.captured(2);
        if (m.capturedLength(1) > 0) {
            // A negative N wraps when converted to char16_t, for example -20 becomes 65516.
            cell += QChar(char16_t(m.captured(1).toInt()));
        } else if (word == "line") {
            cell += '\n';
        } else if (word == "cell") {
            row << cell;
            cell.clear();
        } else if (word == "row") {
            rows << row;
            row.clear();
        } else if (!m.captured(4).isEmpty()) {
            cell += m.captured(4);
        } else if (!m.captured(6).isEmpty()) {
            cell += m.captured(6);
        }
        // Text gathered before a paragraph or row reset is dropped so it does not start the first
        // cell.
        if (word == "pard" || word == "trowd")
            cell.clear(); // text of the header groups is no cell text
    }
    return rows;
}

} // namespace

TEST(TableExport, RtfDocxAndXmlReadBackCellForCell)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "no unzip to read the Word document";
    const NullableSource src = withPicture();
    const QStringList titles = {"姓名", "备注", "编号", "出生日期", "成绩", "照片", "登记时间"};
    QTemporaryDir dir;

    // RTF: ASCII only, every Chinese character a \u escape.
    const QString rtf = dir.filePath("out.rtf");
    ASSERT_TRUE(TableExport::write(src, TableExport::Format::Rtf, rtf).ok);
    const QByteArray rtfBytes = readAll(rtf);
    EXPECT_TRUE(rtfBytes.startsWith("{\\rtf1"));
    // Any byte above 127 would mean a character was written raw instead of as an escape.
    EXPECT_FALSE(std::any_of(rtfBytes.begin(), rtfBytes.end(), [](char c) { return uchar(c) > 127; }));
    const QList<QStringList> rtfRows = rtfCells(rtfBytes);
    ASSERT_EQ(rtfRows.size(), 3);
    EXPECT_EQ(rtfRows[0], titles);
    // The binary cell reads back as a fixed text, not the stored "(二进制数据)".
    EXPECT_EQ(rtfRows[1], QStringList({"张三", "甲,乙 \"丙\"\n第二行", "00123", "2013-05-11", "506.5", "图象",
                                       "2020-01-02 08:30:00"}));
    // In RTF, NULL cells and empty-text cells both read back as empty.
    EXPECT_EQ(rtfRows[2], QStringList({"李四", "", "110105199001011234", "", "12345678901", "", ""}));

    // Word: a real table, one row per record, line breaks inside the cell.
    const QString docx = dir.filePath("out.docx");
    const TableExport::Result word = TableExport::write(src, TableExport::Format::Docx, docx);
    ASSERT_TRUE(word.ok) << word.error.toStdString();
    EXPECT_FALSE(QFile::exists(docx + ".part"));
    // unzip reads "[…]" as a pattern: the bracket is escaped.
    EXPECT_TRUE(unzipped(docx, "\\[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
    QString error;
    const QList<QStringList> docRows = docxCells(unzipped(docx, "word/document.xml"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The Word table must read back exactly like the RTF cells, including the line break in the
    // note.
    EXPECT_EQ(docRows, rtfRows);

    // XML: the rowset schema names each column; a NULL leaves its attribute out, an
    // empty text keeps it.
    const QString xmlPath = dir.filePath("out.xml");
    ASSERT_TRUE(TableExport::write(src, TableExport::Format::Xml, xmlPath).ok);
    QXmlStreamReader xml(readAll(xmlPath));
    QStringList names, types;
    QList<QXmlStreamAttributes> rows;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Attributes are looked up by namespace URI, so whatever prefixes the file uses, they do
        // not matter.
        if (xml.name() == u"AttributeType")
            names << xml.attributes().value("urn:schemas-microsoft-com:rowset", "name").toString();
        else if (xml.name() == u"datatype")
            types << xml.attributes().value("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882", "type").toString();
        else if (xml.name() == u"row" && xml.namespaceUri() == u"#RowsetSchema")
            rows << xml.attributes();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(names, titles);
    // One type per column Kind: Text and Binary give "string", Date "date", Number "number", and
    // DateTime "dateTime".
    EXPECT_EQ(types, QStringList({"string", "string", "string", "date", "number", "string", "dateTime"}));
    ASSERT_EQ(rows.size(), 2);
    // Row attributes are named c0 to c6 by column index. c1 keeps its CR LF, and the date-time is
    // written with a "T" between date and time.
    EXPECT_EQ(rows[0].value("c1").toString(), "甲,乙 \"丙\"\r\n第二行");
    EXPECT_EQ(rows[0].value("c6").toString(), "2020-01-02T08:30:00");
    EXPECT_EQ(rows[1].value("c2").toString(), "110105199001011234");
    EXPECT_EQ(rows[1].value("c4").toString(), "12345678901");
    // The NULL cells 1, 3, 5 and 6 leave out their attributes, while the empty-text cells c2 and
    // c4 keep theirs.
    for (const char *absent : {"c1", "c3", "c5", "c6"})
        EXPECT_FALSE(rows[1].hasAttribute(absent)) << absent;
}

TEST(TableExport, WorkbookDatesAreReadStrictly)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "no unzip to read the workbook";
    NullableSource src = withPicture();
    // Turning the birth-date column into a DateTime column lets it take both plain dates and
    // date-times.
    src.cols[3].kind = ReportColumn::Kind::DateTime;
    // 8:30 is 8.5 / 24 = 0.354166… of a day, added to day 43832. A 30th of February, hour 25 and
    // an unpadded month are not read as dates and stay as written text.
    const std::pair<const char *, const char *> cases[] = {
        {"2020-01-02 08:30:00", "<v>43832.354166"}, {"2020-01-02T08:30", "<v>43832.354166"},
        {"2013-02-30", "2013-02-30"}, {"2013-05-11 25:00", "2013-05-11 25:00"}, {"2013-5-11", "2013-5-11"}};
    QTemporaryDir dir;
    for (const auto &[stored, written] : cases) {
        src.rows[0][3] = stored;
        const QString path = dir.filePath("d.xlsx");
        ASSERT_TRUE(TableExport::write(src, TableExport::Format::Xlsx, path).ok);
        const QString all = QString::fromUtf8(unzipped(path, "xl/worksheets/sheet1.xml") + unzipped(path, "xl/sharedStrings.xml"));
        EXPECT_TRUE(all.contains(written)) << stored;
    }
}

TEST(TableExport, ACancelledOrFailedExportLeavesNoFile)
{
    const NullableSource src = withPicture();
    QTemporaryDir dir;
    using F = TableExport::Format;
    // Every format except the workbook is cancelled on its first progress call, and the folder
    // must then hold no file at all, not even a ".part".
    for (F format : {F::Text, F::Html, F::Rtf, F::Csv, F::Docx, F::Xml}) {
        const QString path = dir.filePath("stop." + TableExport::extension(format));
        const TableExport::Result stopped = TableExport::write(src, format, path, {}, [](int, int) { return false; });
        EXPECT_TRUE(stopped.cancelled) << path.toStdString();
        EXPECT_FALSE(stopped.ok);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << path.toStdString();

        // A path inside a folder that does not exist must fail with an error message.
        const TableExport::Result failed = TableExport::write(src, format, "/nonexistent-folder/x", {});
        EXPECT_FALSE(failed.ok);
        EXPECT_FALSE(failed.error.isEmpty()) << path.toStdString();
    }
    // An existing file is replaced only by a whole new one.
    const QString keep = dir.filePath("keep.docx");
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // A cancelled Word export must leave the existing file's bytes as they were.
    EXPECT_TRUE(TableExport::write(src, F::Docx, keep, {}, [](int, int) { return false; }).cancelled);
    EXPECT_EQ(readAll(keep), "old");
}

TEST(TableExport, FormatsByExtension)
{
    using F = TableExport::Format;
    // Lookup ignores case ("HTML"), maps "xls" to the workbook and "doc" to Word, and gives no
    // format for "pdf" or an empty extension.
    const std::pair<const char *, std::optional<F>> cases[] = {
        {"csv", F::Csv}, {"txt", F::Text}, {"htm", F::Html}, {"HTML", F::Html}, {"rtf", F::Rtf},
        {"xlsx", F::Xlsx}, {"xls", F::Xlsx}, {"doc", F::Docx}, {"docx", F::Docx}, {"xml", F::Xml},
        {"pdf", std::nullopt}, {"", std::nullopt}};
    for (const auto &[ext, format] : cases)
        EXPECT_EQ(TableExport::formatFor(ext), format) << ext;
    // A name without an extension simply gains ".docx".
    EXPECT_EQ(TableExport::fileNameFor("表", F::Docx), "表.docx");
}
