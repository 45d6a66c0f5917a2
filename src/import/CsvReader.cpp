/*
 * Reads a separated-values file as one table of text fields. CsvTable opens the file, detects the
 * encoding from a sample of whole lines, picks the separator and takes the first non-blank row as
 * field names. next() then pulls rows through readRow(), which either splits single lines with
 * splitLine() (GridLines) or parses buffered chunks with Csv::parse (Rfc4180), queuing the rows it
 * gets. CsvReader itself only checks that the file opens, and builds a fresh CsvTable reading from
 * the start for each openTable().
 */
#include "CsvReader.h"

#include "import/SourceError.h"
#include "platform/Csv.h"
#include "platform/OutsideText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vek {

namespace {

constexpr qint64 kChunk = 64 * 1024;
// A quoted value longer than this is an unclosed quote, not a value.
constexpr qsizetype kMaxRecord = 16 * 1024 * 1024;

// A row of exactly one value that trims to nothing, such as an empty line; such rows are skipped
// before the header and between records.
bool isBlank(const QStringList &row)
{
    return row.size() == 1 && row.first().trimmed().isEmpty();
}

class CsvTable : public SourceTable {
public:
    CsvTable(const QString &path, const QString &name, CsvReader::Tokens tokens)
        : m_path(path), m_name(name), m_tokens(tokens), m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw SourceError(path, m_file.errorString());
        QByteArray sample = m_file.read(kChunk);
        // When the file is longer than the sample, the sample is cut after its last line break so
        // detection sees only whole lines; a sample whose only line break is its first byte stays
        // whole.
        if (!m_file.atEnd() && sample.lastIndexOf('\n') > 0)
            sample.truncate(sample.lastIndexOf('\n') + 1);
        const TextEncoding encoding = OutsideText::detect(sample);
        m_decoder = QStringDecoder(encoding == TextEncoding::Gb18030 ? "GB18030" : "UTF-8");
        // Rewinds after the sample so readRow() starts again from the first byte, skipping only
        // the three BOM bytes so the header row does not begin with them.
        m_file.seek(encoding == TextEncoding::Utf8Bom ? 3 : 0);
        // A text file names its separator by using it: a tab in the first line of a .txt.
        const QString first = OutsideText::decode(sample.left(sample.indexOf('\n')), encoding);
        // Only a .txt file (any case) whose first line holds a tab is read with tabs; every other
        // file uses commas. GridLines reading ignores this choice, since splitLine() always splits
        // at commas.
        m_separator = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                              && first.contains(u'\t')
                          ? QChar(u'\t')
                          : QChar(u',');

        QStringList header;
        while (readRow(header)) {
            if (!isBlank(header))
                break;
        }
        // Empty header names become F plus the 1-based position, so the header ',Name' gives F1
        // and Name.
        for (int i = 0; i < header.size(); ++i) {
            SourceField f;
            f.name = header.at(i).trimmed();
            if (f.name.isEmpty())
                f.name = QStringLiteral("F%1").arg(i + 1);
            m_fields << f;
        }
    }

    QString name() const override { return m_name; }
    SourceFieldList fields() const override { return m_fields; }
    std::optional<qint64> rowCount() const override { return std::nullopt; }

    bool next(QVariantList &row) override
    {
        QStringList values;
        do {
            if (!readRow(values))
                return false;
        } while (isBlank(values));
        // A trailing separator adds an empty value; anything more is a value with no field.
        while (values.size() > m_fields.size() && values.last().trimmed().isEmpty())
            values.removeLast();
        // With three fields, 'a,b,c,' gives four values with the last one empty and is cut back to
        // three; 'a,b,c,d' keeps four and is refused, naming the 1-based record number.
        if (values.size() > m_fields.size())
            throw SourceError(m_path, QStringLiteral("第%1个记录的值比字段多（%2 > %3）。")
                                          .arg(m_records + 1).arg(values.size()).arg(m_fields.size()));
        ++m_records;
        row.clear();
        // Shorter rows are padded with null values, so every row has one entry per field.
        for (int i = 0; i < m_fields.size(); ++i)
            row << (i < values.size() ? QVariant(values.at(i)) : QVariant());
        return true;
    }

private:
    bool readRow(QStringList &values)
    {
        // Rows are handed out from the queue, and the file is read only when the queue is empty;
        // false comes only at the end of the file with nothing queued.
        while (m_queue.isEmpty()) {
            if (m_file.atEnd())
                return false;
            if (m_tokens == CsvReader::Tokens::GridLines) {
                // Each line is decoded on its own, reading at most kMaxRecord bytes, and its
                // line-break characters are stripped before splitting.
                QString line = m_decoder.decode(m_file.readLine(kMaxRecord));
                while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                    line.chop(1);
                m_queue << CsvReader::splitLine(line);
                continue;
            }
            // Whole lines, so that no record is cut; more when a quoted value goes on.
            QByteArray bytes = m_file.read(kChunk);
            while (!bytes.endsWith('\n') && !m_file.atEnd())
                bytes += m_file.readLine(kChunk);
            // The decoder keeps its state between calls, so a multibyte character split across two
            // reads still decodes.
            m_pending += m_decoder.decode(bytes);
            bool open = false;
            const QList<QStringList> rows = Csv::parse(m_pending, m_separator, &open);
            // An open quote with more file to read means the buffered text ends inside a quoted
            // value: it stays in m_pending and the next chunk is appended, until the buffer passes
            // kMaxRecord. At the end of the file the rows are taken as parsed.
            if (open && !m_file.atEnd()) {
                if (m_pending.size() > kMaxRecord)
                    throw SourceError(m_path, QStringLiteral("引号没有闭合。"));
                continue;
            }
            m_queue << rows;
            m_pending.clear();
        }
        values = m_queue.takeFirst();
        return true;
    }

    QString m_path;
    QString m_name;
    CsvReader::Tokens m_tokens;
    QFile m_file;
    QStringDecoder m_decoder;
    QChar m_separator = u',';
    QString m_pending;
    QList<QStringList> m_queue;
    SourceFieldList m_fields;
    qint64 m_records = 0;
};

} // namespace

// Opens the file only to fail early with SourceError; each table opens it again.
CsvReader::CsvReader(const QString &path, Tokens tokens) : SingleTableReader(path), m_tokens(tokens)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SourceError(path, f.errorString());
}

std::unique_ptr<SourceTable> CsvReader::openTable(const QString &name) const
{
    return std::make_unique<CsvTable>(path(), name, m_tokens);
}

// Example: '"a""b" x , c' yields 'a"b' and 'c'; an empty line yields one empty value; '"abc'
// without a closing quote yields 'abc' and ends the line.
QStringList CsvReader::splitLine(const QString &line)
{
    QStringList tokens;
    QString rest = line.trimmed();
    while (true) {
        if (rest.startsWith(u'"')) {
            QString token;
            qsizetype i = 1;
            for (; i < rest.size(); ++i) {
                if (rest.at(i) == u'"') {
                    if (i + 1 < rest.size() && rest.at(i + 1) == u'"') {
                        token += u'"';
                        ++i;
                        continue;
                    }
                    break;
                }
                token += rest.at(i);
            }
            tokens << token.trimmed();
            // The search starts at the closing quote, so commas inside the quotes are not counted;
            // an unclosed quote leaves i at the end and finishes the line.
            const qsizetype comma = rest.indexOf(u',', i);
            if (comma < 0)
                return tokens;
            rest = rest.mid(comma + 1).trimmed();
            continue;
        }
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) {
            tokens << rest.trimmed();
            return tokens;
        }
        tokens << rest.left(comma).trimmed();
        rest = rest.mid(comma + 1).trimmed();
    }
}

} // namespace vek
