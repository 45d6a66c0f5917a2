#include "Csv.h"

#include <algorithm>

namespace vek {

QList<QStringList> Csv::parse(const QString &text, QChar separator, bool *unterminated)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    const auto endField = [&] {
        row << field;
        field = QString();
        fieldStarted = false;
    };
    // Runs of plain text are taken whole: a value built a character at a time costs more
    // than reading it.
    qsizetype i = 0;
    while (i < n) {
        if (quoted) {
            const qsizetype q = text.indexOf(u'"', i);
            if (q < 0) {
                field.append(d + i, n - i);
                break;
            }
            field.append(d + i, q - i);
            if (q + 1 < n && d[q + 1] == u'"') {
                field += u'"';
                i = q + 2;
            } else {
                quoted = false;
                i = q + 1;
            }
            continue;
        }
        const QChar c = d[i];
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            ++i;
        } else if (c == separator) {
            endField();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            i += c == u'\r' && i + 1 < n && d[i + 1] == u'\n' ? 2 : 1;
            endField();
            rows << row;
            row.clear();
        } else {
            // Up to the value's end; a quote inside a value that did not start with one is text.
            qsizetype j = i + 1;
            while (j < n && d[j] != separator && d[j] != u'\r' && d[j] != u'\n')
                ++j;
            if (field.isEmpty())
                field = QString(d + i, j - i);
            else
                field.append(d + i, j - i);
            fieldStarted = true;
            i = j;
        }
    }
    if (fieldStarted || !row.isEmpty() || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    if (unterminated)
        *unterminated = quoted;
    return rows;
}

QString Csv::quoteField(const QString &field, QChar separator)
{
    // One pass over the text: exports call this for every cell.
    const bool plain = std::none_of(field.cbegin(), field.cend(), [separator](QChar c) {
        return c == separator || c == u'"' || c == u'\n' || c == u'\r';
    });
    if (plain)
        return field;
    QString f = field;
    f.replace('"', "\"\"");
    return '"' + f + '"';
}

QString Csv::formatRow(const QStringList &fields, QChar separator)
{
    QStringList out;
    for (const QString &f : fields)
        out << quoteField(f, separator);
    return out.join(separator);
}

} // namespace vek
