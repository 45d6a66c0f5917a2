#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vek {

class IniFile;

// A grid's cell or title font as the settings keep it, in the section of the resource
// title + "Grid": size, style name, face name and a colour word (negative values name
// system colours; the default is the window-text colour).
struct GridFont {
    QString name = QStringLiteral("MS Sans Serif");
    int size = 8;
    QString style = QStringLiteral("常规");
    qint32 color = -16777208;

    bool operator==(const GridFont &o) const = default;
};

class GridFonts {
public:
    enum class Part { Cells, Titles };

    static QString section(const QString &resourceTitle) { return resourceTitle + QStringLiteral("Grid"); }
    static GridFont read(const IniFile &ini, const QString &resourceTitle, Part part);
    // False when the settings file could not be written.
    static bool write(IniFile &ini, const QString &resourceTitle, Part part, const GridFont &font);

    // The four style names; any other text names no style (the font keeps its own).
    struct Style {
        bool bold = false;
        bool italic = false;
    };
    static std::optional<Style> styleFromName(const QString &name);
    static QString styleName(bool bold, bool italic);
    static QStringList styleNames();

    // Sizes offered for a font: the fixed list for a scalable font, else its own sizes
    // in ascending order, each once.
    static QList<int> sizeChoices(bool scalable, QList<int> bitmapSizes);
};

} // namespace vek
