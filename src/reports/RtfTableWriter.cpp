#include "RtfTableWriter.h"

#include "ExportText.h"

#include <QIODevice>

namespace vek {

QByteArray RtfTableWriter::escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\r') {
            // A "\r\n" pair gives one \line, not two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += "\\line ";
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            continue; // other control characters have no place in the text
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // \u takes a signed 16-bit number; a surrogate pair is two of them. "?" is
            // what a reader without \u shows.
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
        }
    }
    return out;
}

bool RtfTableWriter::write(QIODevice &out, const ReportSource &source, const TableExport::Progress &progress)
{
    const QList<ReportColumn> cols = source.columns();
    // The row definition: thin borders around every cell, widths in twips (15 a pixel).
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (const ReportColumn &c : cols) {
        // Cell right edges add up: widths 64 and 100 give \cellx960 and \cellx2460. A width below
        // 1 counts as 1.
        right += qMax(1, c.width) * 15;
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                  "\\clbrdrr\\brdrs\\brdrw10\\cellx"
            + QByteArray::number(right);
    }
    rowDef += '\n';
    out.write("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
              "\\viewkind4\\pard\\plain\\f0\\fs18\n");
    // Every row starts with the same definition, so all rows share the same widths and borders.
    auto row = [&](const QStringList &cells, bool bold) {
        QByteArray line = rowDef;
        for (const QString &c : cells) {
            line += "\\pard\\intbl\\plain\\f0\\fs18";
            line += bold ? "\\b " : " ";
            line += escaped(c);
            line += "\\cell\n";
        }
        line += "\\row\n";
        out.write(line);
    };
    row(ExportText::titles(cols), true);
    const int rows = source.rowCount();
    QStringList cells;
    for (int r = 0; r < rows; ++r) {
        cells.clear();
        for (int c = 0; c < cols.size(); ++c)
            cells << ExportText::cell(source, r, c, cols.at(c).kind);
        row(cells, false);
        // A stop returns false before the closing paragraph and brace are written.
        if (progress && !progress(r + 1, rows))
            return false;
    }
    out.write("\\pard\\par\n}\n");
    return true;
}

} // namespace vek
