#pragma once

#include "TextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

namespace vek {

// Measures with a real font. The font should have a pixel size, so that what is
// measured on screen is what a printer draws after the page is scaled.
class FontMeasurer : public TextMeasurer {
public:
    explicit FontMeasurer(const QFont &font);
    double width(const QString &text) const override;
    double lineHeight() const override;
    QStringList wrap(const QString &text, double width) const override;

private:
    QStringList wrapLine(const QString &line, double width) const;
    QFont m_font;
    QFontMetricsF m_metrics;
};

} // namespace vek
