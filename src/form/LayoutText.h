#pragma once

#include "platform/IniDocument.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace vek {

// The layout text of a data form as a document to read keys from.
//
// The text's first section is the layout section, whatever its header says: the header
// is rewritten for the resource that opens it. Section and key names match without
// regard to case and the first occurrence wins; a value is the text after the first
// "=", trimmed of blanks. CR LF, LF and a CR alone all end a line.
class LayoutText {
public:
    LayoutText() = default;
    static LayoutText fromText(const QString &text);
    // Lines joined with CR LF, each ended by one.
    QString toText() const;

    // Name in the layout section's header; empty when the text has no section.
    QString layoutSection() const;
    // Replaces the first section header with "[name]" (lines before it belong to no
    // section and stay); a text without one gets the header as its first line.
    void setLayoutSection(const QString &name);

    // Keys of the layout section.
    bool contains(const QString &key) const { return m_index.contains(foldKey(key)); }
    std::optional<QString> value(const QString &key) const;
    QString text(const QString &key, const QString &def = {}) const { return value(key).value_or(def); }
    // The value as a decimal integer; absent or not one: nothing.
    std::optional<int> number(const QString &key) const;
    int number(const QString &key, int def) const { return number(key).value_or(def); }

    // A key of another section (first occurrence of the section).
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Decimal, with an optional sign, that fits in 32 bits; anything else is nothing.
    static std::optional<int> parseInt(QStringView text);

    const IniDocument &document() const { return m_doc; }

private:
    static QString foldKey(const QString &key);
    QString lineValue(int line) const;
    void rebuildIndex();

    IniDocument m_doc;
    int m_header = -1; // line of the layout section's header
    QHash<QString, int> m_index; // folded key -> its first line in the layout section
};

} // namespace vek
