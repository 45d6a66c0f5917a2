/*
 * Imports rows from a file into the records of a RecordSet, field by field. run() settles any
 * pending edit, then sends .csv files through runCsv(), which matches header names to the fields'
 * captions or names, and other files through runTable(), which matches one table's columns by
 * position or by name after asking the user. Both hand a field-to-column map to copyRows(), which
 * inserts and posts one record per source row, converting each value with valueFor() and reporting
 * through the Prompter.
 */
#include "GridImport.h"

#include "import/CsvReader.h"
#include "import/SourceError.h"
#include "import/SourceReader.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

// Header columns past this count are not mapped.
constexpr int kMaxCsvColumns = 1023;

// The text of a value before conversion: dates and times in year-month-day form, booleans as 1 or
// 0, doubles with 15 significant digits, everything else through QVariant::toString.
QString textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

std::optional<QDateTime> dateTimeOf(const QString &text)
{
    QString t = text.trimmed();
    // Slashes, and a T between date and time, become the forms tried below: '2020/1/5T8:30'
    // becomes '2020-1-5 8:30' and matches the second format.
    t.replace(u'/', u'-').replace(u'T', u' ');
    for (const char *format : {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    // A date-time text with fractions of a second.
    const QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? std::optional(dt) : std::nullopt;
}

std::optional<bool> boolOf(const QString &text)
{
    // Case is ignored, and '-1' counts as true as well as '1'; any text not listed is not a
    // boolean.
    const QString t = text.trimmed().toLower();
    for (const char *yes : {"1", "-1", "true", "t", "yes", "y", "是", "真"})
        if (t == QString::fromUtf8(yes))
            return true;
    for (const char *no : {"0", "false", "f", "no", "n", "否", "假"})
        if (t == QString::fromUtf8(no))
            return false;
    return std::nullopt;
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

GridImport::GridImport(RecordSet &rs, Prompter &prompter, QList<GridImportField> fields)
    : m_rs(rs), m_prompter(prompter), m_fields(std::move(fields))
{
}

QString GridImport::noNamesakeMessage()
{
    return QStringLiteral("数据导入失败，导入的收据表与在使用的表数据结构完全不同。\n"
                          "您可使用数据转换功能，实现不同数据库结构的表间转换!");
}

// Every '#' in the text becomes a CR LF pair, so 'a#b' turns into 'a', a line break, then 'b'.
QString GridImport::memoFromCsv(const QString &text)
{
    QString out = text;
    return out.replace(u'#', QStringLiteral("\r\n"));
}

// For each header column, the index of the field it names, or -1. Captions are tried before names,
// and an exact match over the whole list before a case-insensitive one; a match on a field that is
// not writable also gives -1.
QList<int> GridImport::mapHeader(const QStringList &header, const QList<GridImportField> &fields)
{
    const auto find = [&](const QString &token, Qt::CaseSensitivity cs) {
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].caption.compare(token, cs) == 0)
                return f;
        }
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].name.compare(token, cs) == 0)
                return f;
        }
        return -1;
    };
    QList<int> map;
    for (int c = 0; c < header.size() && c < kMaxCsvColumns; ++c) {
        const QString token = header[c].trimmed();
        int f = token.isEmpty() ? -1 : find(token, Qt::CaseSensitive);
        if (f < 0 && !token.isEmpty())
            f = find(token, Qt::CaseInsensitive);
        map << (f >= 0 && fields[f].writable ? f : -1);
    }
    return map;
}

// Only the shared prefix is compared, so ['A','B'] and ['A','B','C'] agree, and an empty list
// agrees with any.
bool GridImport::samePositions(const QStringList &target, const QStringList &source)
{
    for (int i = 0; i < target.size() && i < source.size(); ++i) {
        if (target[i] != source[i])
            return false;
    }
    return true;
}

// For each target name, the index of the source column with that name, exact first, then ignoring
// case, else -1.
QList<int> GridImport::byName(const QStringList &target, const QStringList &source)
{
    QList<int> map;
    for (const QString &name : target) {
        qsizetype s = source.indexOf(name);
        for (qsizetype i = 0; s < 0 && i < source.size(); ++i) {
            if (source[i].compare(name, Qt::CaseInsensitive) == 0)
                s = i;
        }
        map << int(s);
    }
    return map;
}

// An empty optional means the value does not fit the column and is left out; a null QVariant means
// the field is set to null. Null values become null for every kind, and blank text does so for
// every kind but text, memo and other, which keep the text as it is; byte arrays fit only blobs.
std::optional<QVariant> GridImport::valueFor(const ColumnInfo &column, const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    const QString text = value.typeId() == QMetaType::QByteArray ? QString() : textOf(value);
    const bool blank = text.trimmed().isEmpty() && value.typeId() != QMetaType::QByteArray;
    switch (column.kind) {
    case Kind::Text:
    case Kind::Memo:
    case Kind::Other:
        if (value.typeId() == QMetaType::QByteArray)
            return std::nullopt;
        return QVariant(text);
    case Kind::Integer: {
        if (blank)
            return QVariant();
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        bool ok = false;
        // Whole-number text parses directly; otherwise a double with no fractional part is taken,
        // so '12.0' gives 12 while '12.5' is refused.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (ok)
            return QVariant(n);
        const double d = text.trimmed().toDouble(&ok);
        if (ok && d == double(qlonglong(d)))
            return QVariant(qlonglong(d));
        return std::nullopt;
    }
    case Kind::Float:
    case Kind::Currency: {
        if (blank)
            return QVariant();
        if (isNumber(value))
            return QVariant(value.toDouble());
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? std::optional(QVariant(d)) : std::nullopt;
    }
    case Kind::Boolean: {
        if (blank)
            return QVariant();
        if (value.typeId() == QMetaType::Bool)
            return value;
        const std::optional<bool> b = boolOf(text);
        return b ? std::optional(QVariant(*b)) : std::nullopt;
    }
    case Kind::Date:
    case Kind::DateTime: {
        if (blank)
            return QVariant();
        std::optional<QDateTime> dt;
        // Dates become midnight of that day; a time alone is refused because it carries no date;
        // other values are parsed from their text.
        if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() != QMetaType::QTime)
            dt = dateTimeOf(text);
        if (!dt)
            return std::nullopt;
        // A Date column keeps only the date part, so '2020-1-5 8:30' stores 2020-01-05.
        return column.kind == Kind::Date ? QVariant(dt->date()) : QVariant(*dt);
    }
    case Kind::Blob:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

QStringList GridImport::fieldNames() const
{
    QStringList names;
    for (const GridImportField &f : m_fields)
        names << f.name;
    return names;
}

// Returns the number of records saved, or nothing when the import did not start: no table, a
// declined question, a mismatched header or a file no reader opens.
std::optional<qint64> GridImport::run(const QString &path, Mode mode, const Progress &progress)
{
    m_mode = mode;
    m_finished = false;
    // A pending edit is settled first; its refusal has been told and does not stop the import.
    if (m_rs.state() == RecordSet::State::Edit || m_rs.state() == RecordSet::State::Insert) {
        try {
            m_rs.post();
        } catch (const VekError &) {
            m_rs.cancel();
        }
    }
    // The current row before any insert, returned to afterwards in Insert mode.
    const int startRow = m_rs.currentRow();
    std::optional<qint64> saved;
    try {
        // Only the .csv suffix, in any case, takes the CSV path with header matching; every other
        // file goes through SourceReader.
        if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
            saved = runCsv(path, progress);
        } else {
            const auto reader = SourceReader::open(path);
            const QStringList tables = reader->tables();
            if (tables.isEmpty()) {
                m_prompter.warning(noTableMessage());
                return std::nullopt;
            }
            // Sheets come in workbook order: the first is the one imported.
            const auto source = reader->table(m_sourceTable.isEmpty() ? tables.first() : m_sourceTable);
            saved = runTable(*source, progress);
        }
    } catch (const SourceError &e) {
        // A file no reader opens has no table to offer.
        m_prompter.warning(noTableMessage() + u'\n' + e.message());
        return std::nullopt;
    }
    if (saved && mode == Mode::Insert && startRow >= 0)
        m_rs.seek(startRow); // back on the record the new ones were inserted at
    return saved;
}

std::optional<qint64> GridImport::runCsv(const QString &path, const Progress &progress)
{
    // A missing file returns nothing without a message.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    CsvReader reader(path, CsvReader::Tokens::Rfc4180);
    const auto source = reader.table(reader.tables().value(0));
    QStringList header;
    for (const SourceField &f : source->fields())
        header << f.name;
    const QList<int> columns = mapHeader(header, m_fields);
    if (std::all_of(columns.cbegin(), columns.cend(), [](int f) { return f < 0; })) {
        m_prompter.warning(csvMismatchMessage());
        return std::nullopt;
    }
    // Field -> column, the first column naming a field winning.
    QList<int> map(m_fields.size(), -1);
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c] >= 0 && map[columns[c]] < 0)
            map[columns[c]] = c;
    }
    const qint64 saved = copyRows(*source, map, true, progress);
    m_prompter.info(importedMessage(saved));
    return saved;
}

std::optional<qint64> GridImport::runTable(SourceTable &source, const Progress &progress)
{
    QStringList sourceNames;
    for (const SourceField &f : source.fields())
        sourceNames << f.name;
    const QStringList names = fieldNames();
    QList<int> map;
    // Same names in the same positions: after confirmation, each field takes the column at its own
    // index, and fields past the source's last column take none.
    if (samePositions(names, sourceNames)) {
        if (m_prompter.question(Prompter::systemCaption(), confirmQuestion(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Information)
            != Prompter::Answer::Yes)
            return std::nullopt;
        for (int i = 0; i < names.size(); ++i)
            map << (i < sourceNames.size() ? i : -1);
    } else {
        if (m_prompter.question(Prompter::systemCaption(), differentQuestion()) != Prompter::Answer::Yes)
            return std::nullopt;
        // Otherwise fields are matched by name, and the import needs at least one writable field
        // with a matching column.
        map = byName(names, sourceNames);
        bool any = false;
        for (int i = 0; i < map.size(); ++i)
            any = any || (map[i] >= 0 && m_fields[i].writable);
        if (!any) {
            m_prompter.error(noNamesakeMessage());
            return std::nullopt;
        }
    }
    const qint64 saved = copyRows(source, map, false, progress);
    m_prompter.info(importedMessage(saved));
    return saved;
}

// Returns how many records were posted. Records posted before an error or a cancel stay saved;
// m_finished is set only when the source runs out.
qint64 GridImport::copyRows(SourceTable &source, const QList<int> &map, bool csv, const Progress &progress)
{
    qint64 saved = 0;
    QVariantList row;
    const ColumnList &columns = m_rs.columns();
    try {
        while (source.next(row)) {
            m_rs.insert();
            for (int i = 0; i < m_fields.size(); ++i) {
                const int from = map.value(i, -1);
                // Fields without a column, values missing from short rows and read-only fields are
                // skipped, as are fields the record set has no column for.
                if (from < 0 || from >= row.size() || !m_fields[i].writable)
                    continue;
                const int column = m_rs.columnIndex(m_fields[i].name);
                if (column < 0)
                    continue;
                QVariant v = row[from];
                // CSV values are all text: they are trimmed, empty ones become null, and memo-like
                // columns get '#' turned into line breaks before valueFor() converts them.
                if (csv) {
                    // An empty value leaves the field empty (NULL), as setting a field's text to "" did.
                    const QString text = v.toString().trimmed();
                    const ColumnInfo &c = columns[column];
                    // The server's text type holds what a memo holds.
                    const bool memo = c.kind == Kind::Memo || c.declaredType.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
                    v = text.isEmpty() ? QVariant() : QVariant(memo ? memoFromCsv(text) : text);
                }
                // A value the field rejects is left out; the field keeps its default.
                if (const std::optional<QVariant> fit = valueFor(columns[column], v))
                    m_rs.setValue(m_fields[i].name, *fit);
            }
            // Posting can throw for a record a rule refuses or for a database error; the handlers
            // below cancel the open record.
            m_rs.post();
            ++saved;
            // A false from progress stops after this record without setting m_finished.
            if (progress && !progress(saved))
                return saved;
        }
        m_finished = true;
    } catch (const RecordRefused &) {
        m_rs.cancel(); // the rule has told why
    } catch (const SourceError &e) {
        m_rs.cancel();
        m_prompter.error(e.message());
    } catch (const VekError &e) {
        m_rs.cancel();
        m_prompter.error(QStringLiteral("数据导入失败：%1").arg(e.message()));
    }
    return saved;
}

} // namespace vek
