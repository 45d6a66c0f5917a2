/*
 * Tests the XLSX reader on workbooks from two sources. libxlsxwriter writes them with shared or
 * inline strings. libzip builds packages part by part for forms that writer does not produce:
 * namespace prefixes, absolute part targets, the 1904 calendar, rich inline text and error cells.
 * Each test writes a file into the fixture's temporary directory and reads it back through
 * SourceReader::open or readOnlyTable, comparing field names, kinds and row values. One test calls
 * XlsxReader::dateStyleOf directly on number-format codes, and the last checks that broken
 * packages raise SourceError.
 */
#include "ImportTestSupport.h"

#include "import/SourceError.h"
#include "import/XlsxReader.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include <zip.h>

using namespace vek;
using namespace vek::test;
using Kind = ColumnInfo::Kind;
using DateStyle = XlsxReader::DateStyle;

namespace {

// A workbook as Excel-like programs write it: shared strings (or inline ones, the way
// constant-memory writers do), styles with date formats, several sheets.
void writeWorkbook(const QString &path, bool constantMemory)
{
    // Zero-initialised options keep the library defaults except constant_memory.
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    // Four number formats: the tests expect the first three to give date, date-time and time
    // columns, while the money format must stay a plain number.
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy/m/d h:mm");
    lxw_format *clock = workbook_add_format(wb);
    format_set_num_format(clock, "hh:mm:ss");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "\"¥\"#,##0.00");

    lxw_worksheet *ws = workbook_add_worksheet(wb, "学生");
    // Column 8 has an empty header, so no cell is written there and the reader must name the
    // column F9.
    const char *header[] = {"姓名", "编号", "分数", "生日", "到校", "时刻", "在校", "备注", "", "金额"};
    for (int c = 0; c < 10; ++c) {
        if (*header[c])
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    }
    lxw_datetime born = {2008, 5, 1, 0, 0, 0};
    lxw_datetime arrived = {2024, 9, 1, 7, 30, 0};
    // A datetime with year, month and day all 0 is time only, so column 5 comes back with timeOnly
    // set and QTime values.
    lxw_datetime at = {0, 0, 0, 13, 45, 30};
    worksheet_write_string(ws, 1, 0, "张三", nullptr);
    worksheet_write_string(ws, 1, 1, "00123", nullptr); // text that looks like a number
    worksheet_write_number(ws, 1, 2, 95.5, nullptr);
    worksheet_write_datetime(ws, 1, 3, &born, date);
    worksheet_write_datetime(ws, 1, 4, &arrived, stamp);
    worksheet_write_datetime(ws, 1, 5, &at, clock);
    worksheet_write_boolean(ws, 1, 6, 1, nullptr);
    worksheet_write_string(ws, 1, 7, "2024-01-01", nullptr); // text that looks like a date
    // 12.34 under the money format stays Float.
    worksheet_write_number(ws, 1, 9, 12.34, money);
    // Row 3 has empty cells in the middle and a number where column 2 had text.
    worksheet_write_string(ws, 2, 0, "李四", nullptr);
    worksheet_write_number(ws, 2, 1, 7, nullptr);
    worksheet_write_number(ws, 2, 2, 60, nullptr);
    worksheet_write_boolean(ws, 2, 6, 0, nullptr);
    // Column 8's only value is 3, so it is typed Integer and read as 3LL.
    worksheet_write_number(ws, 2, 8, 3, nullptr);
    worksheet_write_number(ws, 2, 9, -0.5, money);

    lxw_worksheet *empty = workbook_add_worksheet(wb, "空表");
    worksheet_write_string(empty, 0, 0, "只有标题", nullptr);
    // Sheet3 gets no cells at all, so the reader must report no fields for it.
    workbook_add_worksheet(wb, "Sheet3");
    // The file is written to disk by workbook_close.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// A package made part by part, for the forms no writer at hand produces.
void writeZip(const QString &path, const QList<std::pair<const char *, QByteArray>> &parts)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any earlier file at the path, so tests can reuse a name.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    // With freep 0, zip_source_buffer does not take the bytes over, and libzip reads them at
    // zip_close, so every buffer is held in keep until then.
    QList<QByteArray> keep;
    for (const auto &[name, data] : parts) {
        keep << data;
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Package-root relationships pointing at the workbook.
const QByteArray kRels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// Workbook relationships: the sheet target is absolute from the package root, while the styles
// target is relative to xl/.
const QByteArray kBookRels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/s1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
// Elements carry an x: prefix, and date1904 switches serial numbers to the 1904 calendar.
const QByteArray kBook = R"(<?xml version="1.0"?><x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:workbookPr date1904="1"/><x:sheets><x:sheet name="Data" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>)";
// Style 1 uses built-in format 14, a date.
const QByteArray kStyles = R"(<?xml version="1.0"?><x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:cellXfs count="2"><x:xf numFmtId="0"/><x:xf numFmtId="14"/></x:cellXfs></x:styleSheet>)";

class XlsxReaderTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(XlsxReaderTest, SharedAndInlineStringsTypedCellsAndSheets)
{
    // Runs twice, overwriting book.xlsx each time, so both ways of storing strings must give
    // identical results.
    for (const bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        writeWorkbook(file("book.xlsx"), constantMemory);
        const auto reader = SourceReader::open(file("book.xlsx"));
        ASSERT_EQ(reader->tables(), QStringList({"学生", "空表", "Sheet3"}));
        const auto table = reader->table("学生");
        const SourceFieldList fields = table->fields();
        EXPECT_EQ(namesOf(fields), QStringList({"姓名", "编号", "分数", "生日", "到校", "时刻", "在校", "备注", "F9", "金额"}));
        const QList<Kind> kinds = {Kind::Text,     Kind::Text,     Kind::Float,   Kind::Date,    Kind::DateTime,
                                   Kind::DateTime, Kind::Boolean,  Kind::Text,    Kind::Integer, Kind::Float};
        for (int i = 0; i < kinds.size() && i < fields.size(); ++i)
            EXPECT_EQ(fields[i].kind, kinds[i]) << fields[i].name.toStdString();
        EXPECT_TRUE(fields.value(5).timeOnly);
        // The header row is not counted in rowCount.
        EXPECT_EQ(table->rowCount(), 2);
        const auto rows = readRows(*table);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0], QVariantList({"张三", "00123", 95.5, QDate(2008, 5, 1), QDateTime(QDate(2024, 9, 1), QTime(7, 30)),
                                         QTime(13, 45, 30), true, "2024-01-01", QVariant(), 12.34}));
        EXPECT_EQ(rows[1], QVariantList({"李四", "7", 60.0, QVariant(), QVariant(), QVariant(), false, QVariant(), 3LL, -0.5}))
            << "a number in a text column arrives as its text";

        const auto empty = reader->table("空表");
        EXPECT_EQ(namesOf(empty->fields()), QStringList({"只有标题"}));
        EXPECT_TRUE(readRows(*empty).isEmpty());
        // Sheet3 has no cells, hence no header and no fields.
        EXPECT_TRUE(reader->table("Sheet3")->fields().isEmpty());
    }
}

TEST_F(XlsxReaderTest, PrefixedPartsInlineErrorsAndThe1904Calendar)
{
    // The cells cover whitespace-preserved inline text, rich text split into runs, an empty row 2
    // with row 3 missing, a formula string with an escaped ampersand, an error value and a styled
    // zero.
    const QByteArray sheet = R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
                             R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t xml:space="preserve"> a </x:t></x:is></x:c><x:c r="B1" t="inlineStr"><x:is><x:r><x:t>b</x:t></x:r><x:r><x:t>c</x:t></x:r></x:is></x:c><x:c r="C1" t="inlineStr"><x:is><x:t>d</x:t></x:is></x:c></x:row>)"
                             R"(<x:row r="2"/>)"
                             R"(<x:row r="4"><x:c r="A4" t="str"><x:v>f&amp;g</x:v></x:c><x:c r="B4" t="e"><x:v>#DIV/0!</x:v></x:c><x:c r="C4" s="1"><x:v>0</x:v></x:c></x:row>)"
                             R"(</x:sheetData></x:worksheet>)";
    writeZip(file("p.xlsx"), {{"_rels/.rels", kRels}, {"xl/workbook.xml", kBook}, {"xl/_rels/workbook.xml.rels", kBookRels},
                              {"xl/worksheets/s1.xml", sheet}, {"xl/styles.xml", kStyles}});
    SourceFieldList fields;
    const auto rows = readOnlyTable(file("p.xlsx"), &fields);
    // The header " a " comes back trimmed as "a", and the runs b and c join into "bc".
    EXPECT_EQ(namesOf(fields), QStringList({"a", "bc", "d"}));
    // The empty row 2 and missing row 3 add no rows; the error reads as null, and 0 under style 14
    // in the 1904 calendar is 1904-01-01.
    EXPECT_EQ(rows, QList<QVariantList>({{"f&g", QVariant(), QDate(1904, 1, 1)}}));
}

TEST_F(XlsxReaderTest, ABigSheetStreamsAcrossPieces)
{
    // No namespace prefix and no r attributes, so cell positions come only from element order.
    QByteArray sheet = R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row><c t="inlineStr"><is><t>n</t></is></c><c t="inlineStr"><is><t>text</t></is></c></row>)";
    // Each data row is about 75 bytes, so the 20000 rows make a sheet of roughly 1.5 MB.
    for (int i = 1; i <= 20000; ++i)
        sheet += "<row><c><v>" + QByteArray::number(i) + "</v></c><c t=\"inlineStr\"><is><t>row " + QByteArray::number(i) + "</t></is></c></row>";
    sheet += "</sheetData></worksheet>";
    // A minimal package without root relationships or styles; the relationship type only ends in
    // worksheet, and the target is relative to xl/.
    writeZip(file("big.xlsx"), {{"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="a"/></sheets></workbook>)"},
                                {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="worksheets/big.xml"/></Relationships>)"},
                                {"xl/worksheets/big.xml", sheet}});
    const auto rows = readOnlyTable(file("big.xlsx"));
    ASSERT_EQ(rows.size(), 20000);
    // rows[12345] is data row i = 12346, because the header row is not counted.
    EXPECT_EQ(rows[12345], QVariantList({12346LL, "row 12346"}));
}

TEST_F(XlsxReaderTest, DateStylesOfNumberFormats)
{
    // Each case gives a format id, its code (empty for built-in ids) and the expected style.
    // Built-in 14, 22 and 20 are date, date-time and time. Quoted text, colour sections, exponents
    // and General are not dates, while [h] elapsed hours and a [$-409] locale prefix still give
    // Time.
    const QList<std::tuple<int, QString, DateStyle>> cases = {
        {0, "", DateStyle::None},           {14, "", DateStyle::Date},          {22, "", DateStyle::DateTime},
        {20, "", DateStyle::Time},          {2, "0.00", DateStyle::None},       {164, "yyyy\"年\"m\"月\"d\"日\"", DateStyle::Date},
        {165, "0.00E+00", DateStyle::None}, {166, "[Red]#,##0;[Blue]-#,##0", DateStyle::None},
        {167, "mmm-yy", DateStyle::Date},   {168, "[$-409]h:mm AM/PM", DateStyle::Time},
        {169, "\"day\"0", DateStyle::None}, {170, "yyyy-mm-dd hh:mm", DateStyle::DateTime},
        {171, "General", DateStyle::None},  {172, "[h]:mm", DateStyle::Time},
    };
    for (const auto &[id, code, style] : cases)
        EXPECT_EQ(XlsxReader::dateStyleOf(id, code), style) << id << " " << code.toStdString();
}

TEST_F(XlsxReaderTest, DamagedWorkbooksAreRefusedNamingTheFile)
{
    writeWorkbook(file("good.xlsx"), false);
    QFile good(file("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // A file that only starts with the zip signature letters, and a valid workbook cut to half its
    // bytes.
    const QList<std::pair<const char *, QByteArray>> files = {
        {"not a zip", QByteArray("PK but not really")},
        {"cut in half", bytes.left(bytes.size() / 2)},
    };
    expectRefused(file("bad.xlsx"), files);
    // Reuses bad.xlsx for a well-formed package whose sheet XML stops inside a cell.
    writeZip(file("bad.xlsx"), {{"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="a"/></sheets></workbook>)"},
                                {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="s.xml"/></Relationships>)"},
                                {"xl/s.xml", "<worksheet><sheetData><row><c><v>1</v></c></row><row><c>"}});
    // Whichever step meets the cut sheet must throw SourceError.
    EXPECT_THROW(readOnlyTable(file("bad.xlsx")), SourceError) << "a sheet cut short";
}

} // namespace
