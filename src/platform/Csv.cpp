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
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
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
