/*
 * Builds a LayoutText from text as a UTF-8, CR LF IniDocument whose lines are classified one by
 * one, and answers key lookups from an index of the first section. m_header and m_index hold line
 * positions, so rebuildIndex must run after every change to the lines, as fromText and
 * setLayoutSection do. Keys of the first section come through the index; keys of other sections go
 * through IniDocument::findKey.
 */
#include "LayoutText.h"

#include "platform/OutsideText.h"

#include <limits>

namespace vek {

LayoutText LayoutText::fromText(const QString &text)
{
    LayoutText out;
    out.m_doc.encoding = IniEncoding::Utf8;
    out.m_doc.eol = "\r\n";
    for (const QString &lineText : OutsideText::lines(text)) {
        IniDocument::Line line;
        line.text = lineText.toUtf8();
        line.eol = "\r\n";
        // Classified per line so that rebuildIndex can read each line's kind and name, and
        // lineValue its value bounds.
        IniDocument::classify(line, IniEncoding::Utf8);
        out.m_doc.lines.append(line);
    }
    out.rebuildIndex();
    return out;
}

QString LayoutText::toText() const
{
    QString out;
    for (const IniDocument::Line &line : m_doc.lines)
        out += IniDocument::decode(line.text, IniEncoding::Utf8) + QStringLiteral("\r\n");
    return out;
}

QString LayoutText::layoutSection() const
{
    return m_header < 0 ? QString() : m_doc.lines.at(m_header).name;
}

void LayoutText::setLayoutSection(const QString &name)
{
    IniDocument::Line header;
    header.text = (u'[' + name + u']').toUtf8();
    header.eol = "\r\n";
    IniDocument::classify(header, IniEncoding::Utf8);
    // Prepending shifts every line position, which rebuildIndex then recomputes.
    if (m_header < 0)
        m_doc.lines.prepend(header);
    else
        m_doc.lines[m_header] = header;
    rebuildIndex();
}

std::optional<QString> LayoutText::value(const QString &key) const
{
    const auto it = m_index.constFind(foldKey(key));
    if (it == m_index.constEnd())
        return std::nullopt;
    return lineValue(*it);
}

std::optional<int> LayoutText::number(const QString &key) const
{
    const std::optional<QString> v = value(key);
    return v ? parseInt(*v) : std::nullopt;
}

std::optional<QString> LayoutText::value(const QString &section, const QString &key) const
{
    const int line = m_doc.findKey(section, key);
    if (line < 0)
        return std::nullopt;
    return lineValue(line);
}

// Example: "-2147483648" reaches n = 2147483648, passes the digit bound, turns negative and fits.
// "2147483648" passes the loop but fails the maximum check. An empty text or a lone sign gives
// nothing.
std::optional<int> LayoutText::parseInt(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
        // Checked after each digit so that n stays far from qint64 overflow. The bound is one
        // above qint32's maximum to let the negative minimum through.
        if (n > qint64(1) << 31)
            return std::nullopt;
    }
    if (negative)
        n = -n;
    if (n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return int(n);
}

QString LayoutText::foldKey(const QString &key)
{
    // Trimming and case folding let lookups ignore case and surrounding blanks.
    return IniDocument::trimBlanks(key).toCaseFolded();
}

QString LayoutText::lineValue(int line) const
{
    const IniDocument::Line &l = m_doc.lines.at(line);
    return IniDocument::decode(l.text.mid(l.valueStart, l.valueEnd - l.valueStart), IniEncoding::Utf8);
}

void LayoutText::rebuildIndex()
{
    m_index.clear();
    m_header = -1;
    for (int i = 0; i < m_doc.lines.size(); ++i) {
        if (m_doc.lines.at(i).kind == IniDocument::LineKind::Section) {
            m_header = i;
            break;
        }
    }
    if (m_header < 0)
        return;
    // Only keys between the first header and its section's end are indexed. Keys before the first
    // header belong to no section.
    const int end = m_doc.sectionEnd(m_header);
    for (int i = m_header + 1; i < end; ++i) {
        const IniDocument::Line &line = m_doc.lines.at(i);
        if (line.kind != IniDocument::LineKind::Key)
            continue;
        const QString key = line.name.toCaseFolded();
        if (!m_index.contains(key)) // the first occurrence wins
            m_index.insert(key, i);
    }
}

} // namespace vek
