#pragma once

#include <QString>
#include <QStringList>

namespace vek {

// Measures and wraps the text of a report in one font, in logical units (screen pixels).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(const QString &text) const = 0;
    // The height of "Yy": one line of the table.
    virtual double lineHeight() const = 0;
    // The lines text takes in a box width wide; at least one line, line breaks kept.
    virtual QStringList wrap(const QString &text, double width) const = 0;
};

} // namespace vek
