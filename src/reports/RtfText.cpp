#include "RtfText.h"

#include <QStringDecoder>
#include <QVector>
#include <cctype>

namespace vek {

namespace {

struct State {
    bool skip = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int ucSkip = 1;
};

// Destinations whose whole group is hidden. A match sets skip only on the current group's State,
// so text after its closing brace shows again.
const char *const kHidden[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                               "headerl", "headerr", "footerl", "footerr", "themedata", "colorschememapping",
                               "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable",
                               "rsidtbl", "generator", "object", "fldinst", "bkmkstart", "bkmkend"};

class Reader {
public:
    explicit Reader(const QByteArray &rtf) : m_in(rtf) {}

    QString run()
    {
        QVector<State> stack{State{}};
        int pending = 0; // characters still to skip after \u
        // Each branch advances m_pos itself; controlWord consumes the whole control word, its
        // number and its delimiter.
        for (m_pos = 0; m_pos < m_in.size();) {
            const char c = m_in.at(m_pos);
            if (c == '{') {
                // Flushing before the push or pop writes bytes gathered under the old formatting
                // with that formatting.
                flushBytes(stack.last());
                stack.append(stack.last());
                ++m_pos;
            } else if (c == '}') {
                flushBytes(stack.last());
                // An unbalanced closing brace keeps the base State, so stack.last() is always
                // valid.
                if (stack.size() > 1)
                    stack.removeLast();
                ++m_pos;
            } else if (c == '\\') {
                controlWord(stack, pending);
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks in RTF are not text; only \par, \line and the like produce
                // breaks.
                ++m_pos;
            } else {
                ++m_pos;
                if (pending > 0) {
                    --pending;
                    continue;
                }
                if (!stack.last().skip)
                    m_bytes.append(c);
            }
        }
        flushBytes(stack.last());
        return m_out;
    }

private:
    void controlWord(QVector<State> &stack, int &pending)
    {
        State &s = stack.last();
        ++m_pos;
        if (m_pos >= m_in.size())
            return;
        const char c = m_in.at(m_pos);
        if (c == '\\' || c == '{' || c == '}') {
            ++m_pos;
            if (!s.skip)
                m_bytes.append(c);
            return;
        }
        if (c == '\'') {
            const QByteArray hex = m_in.mid(m_pos + 1, 2);
            const int v = hex.toInt(nullptr, 16);
            m_pos += 1 + int(hex.size());
            if (pending > 0) {
                --pending;
                return;
            }
            if (!s.skip)
                m_bytes.append(char(v));
            return;
        }
        // Setting skip here hides everything from \* to the end of the group, including any known
        // words inside it.
        if (c == '*') { // an optional destination this reader does not know
            ++m_pos;
            s.skip = true;
            return;
        }
        if (!std::isalpha(uchar(c))) { // a control symbol: \~ \- \_ and the like
            ++m_pos;
            // Of the control symbols, only \~ (non-breaking space) produces output, as an ordinary
            // space; the others are consumed silently.
            if (c == '~' && !s.skip) {
                flushBytes(s);
                text(QStringLiteral(" "), s);
            }
            return;
        }
        const int start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(uchar(m_in.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        const int numStart = m_pos;
        // An optional minus sign, then digits. Without a number num defaults to 1: \b gives num 1
        // with hasNum false, and \b0 gives num 0 with hasNum true.
        if (m_pos < m_in.size() && (m_in.at(m_pos) == '-' || std::isdigit(uchar(m_in.at(m_pos)))))
            ++m_pos;
        while (m_pos < m_in.size() && std::isdigit(uchar(m_in.at(m_pos))))
            ++m_pos;
        const bool hasNum = m_pos > numStart;
        const int num = hasNum ? m_in.mid(numStart, m_pos - numStart).toInt() : 1;
        // A single space after a control word is its delimiter, not text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;

        for (const char *hidden : kHidden)
            if (word == hidden)
                s.skip = true;
        // These checks run even inside hidden groups. \ansicpg sets the code page for the whole
        // rest of the document, not just the current group.
        if (word == "ansicpg")
            m_codePage = num;
        else if (word == "uc")
            s.ucSkip = num;
        if (s.skip)
            return;
        // Paragraph, section and page ends all become one <br>, the same as \line.
        if (word == "par" || word == "sect" || word == "page") {
            flushBytes(s);
            m_out += QLatin1String("<br>");
        } else if (word == "line") {
            flushBytes(s);
            m_out += QLatin1String("<br>");
        } else if (word == "tab") {
            flushBytes(s);
            text(QStringLiteral("\t"), s);
        } else if (word == "u") {
            flushBytes(s);
            text(QString(QChar(ushort(num < 0 ? num + 65536 : num))), s);
            pending = s.ucSkip;
        } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "plain") {
            flushBytes(s);
            const bool on = !hasNum || num != 0;
            if (word == "b")
                s.bold = on;
            else if (word == "i")
                s.italic = on;
            else if (word == "ul")
                s.underline = on;
            else if (word == "ulnone")
                s.underline = false;
            else
                s.bold = s.italic = s.underline = false;
        }
    }

    // Code pages 936 and 54936 decode as GB18030; every other code page is read as Latin-1.
    // Clearing m_bytes before calling text() leaves the buffer empty for what follows.
    void flushBytes(const State &s)
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        QString decoded;
        if (m_codePage == 936 || m_codePage == 54936) {
            QStringDecoder d("GB18030");
            decoded = d.decode(bytes);
        } else {
            decoded = QString::fromLatin1(bytes);
        }
        text(decoded, s);
    }

    // HTML-escapes the text, then nests underline inside italic inside bold.
    void text(const QString &t, const State &s)
    {
        if (t.isEmpty())
            return;
        QString h = t.toHtmlEscaped();
        if (s.underline)
            h = QLatin1String("<u>") + h + QLatin1String("</u>");
        if (s.italic)
            h = QLatin1String("<i>") + h + QLatin1String("</i>");
        if (s.bold)
            h = QLatin1String("<b>") + h + QLatin1String("</b>");
        m_out += h;
    }

    // A reference, not a copy: a Reader must not outlive the array it was built on. toHtml uses a
    // temporary Reader, which satisfies this.
    const QByteArray &m_in;
    int m_pos = 0;
    // 1252 until an \ansicpg word changes it; with this value the bytes are decoded as Latin-1.
    int m_codePage = 1252;
    QByteArray m_bytes; // code-page bytes not yet decoded
    QString m_out;
};

} // namespace

QString RtfText::toHtml(const QByteArray &rtf)
{
    QString body = Reader(rtf).run();
    // Chops 4 characters, the length of "<br>", each time, so a document ending in \par does not
    // end with blank lines.
    while (body.endsWith(QLatin1String("<br>")))
        body.chop(4);
    return QLatin1String("<html><body style=\"white-space: pre-wrap\">") + body + QLatin1String("</body></html>");
}

} // namespace vek
