#include "ReportFixture.h"
#include "platform/Csv.h"
#include "reports/TableExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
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
    TableSource s;
    s.cols = {{"姓名", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Text},
              {"备注", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Text},
              {"编号", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Text},
              {"出生日期", 80, Qt::AlignLeft, Qt::AlignLeft, false, ReportColumn::Kind::Date},
              {"成绩", 80, Qt::AlignRight, Qt::AlignLeft, true, ReportColumn::Kind::Number}};
    s.rows = {{"张三", "甲,乙 \"丙\"\r\n第二行", "00123", "2013-05-11", "506.5"},
              {"李四", "", "110105199001011234", "", "12345678901"}};
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One member of a zip file, through the system's unzip.
QByteArray unzipped(const QString &zip, const QString &member)
{
    QProcess p;
    p.start("unzip", {"-p", zip, member});
    p.waitForFinished();
    return p.readAllStandardOutput();
}

} // namespace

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
        const QString path = dir.filePath("out.csv");
        ASSERT_TRUE(TableExport::write(src, TableExport::Format::Csv, path, encoding).ok);
        const QByteArray bytes = readAll(path);
        EXPECT_TRUE(bytes.startsWith(encoding == TableExport::Encoding::Utf8 ? QString("姓名").toUtf8()
                                                                             : QByteArray("\xd0\xd5\xc3\xfb")));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringDecoder decode(encoding == TableExport::Encoding::Utf8 ? "UTF-8" : "GB18030");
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
    ASSERT_TRUE(TableExport::write(empty, TableExport::Format::Csv, path).ok);
    EXPECT_EQ(QString(QStringDecoder("GB18030")(readAll(path))), QString("姓名,备注,编号,出生日期,成绩\r\n"));
}

TEST(TableExport, TextAndHtmlKeepOneRecordALine)
{
    const TableSource src = awkward();
    QTemporaryDir dir;
    const QString txt = dir.filePath("out.txt");
    ASSERT_TRUE(TableExport::write(src, TableExport::Format::Text, txt).ok);
    const QStringList lines = QString(QStringDecoder("GB18030")(readAll(txt))).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // three lines and the end
    EXPECT_EQ(lines[1].split('\t'), QStringList({"张三", "甲,乙 \"丙\" 第二行", "00123", "2013-05-11", "506.5"}));

    const QString htm = dir.filePath("out.htm");
    ASSERT_TRUE(TableExport::write(src, TableExport::Format::Html, htm).ok);
    QXmlStreamReader xml(readAll(htm).mid(QByteArray("<!DOCTYPE html>\n").size()));
    QStringList cells;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && (xml.name() == u"td" || xml.name() == u"th"))
            cells << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(cells.size(), 15);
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
    EXPECT_FALSE(sheet.contains("<c r=\"B3\"")) << "an empty cell is left out";

    int calls = 0;
    const TableExport::Result stopped =
        TableExport::write(src, TableExport::Format::Xlsx, dir.filePath("stop.xlsx"), {}, [&](int, int) {
            return ++calls < 1;
        });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(QFile::exists(dir.filePath("stop.xlsx")));
    EXPECT_FALSE(QFile::exists(dir.filePath("stop.xlsx.part")));
}
