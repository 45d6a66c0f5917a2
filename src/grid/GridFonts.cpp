/*
 * Reads and writes one grid part's font (cells or titles) in the settings section named from the
 * resource title, and converts between the four style names and bold/italic flags by each name's
 * position in a fixed list. It also builds the list of sizes a font dialog offers.
 */
#include "GridFonts.h"

#include "platform/IniFile.h"

#include <algorithm>

namespace vek {

namespace {

// Title keys are the cell keys with "Title" in front, e.g. "FontSize" for cells and
// "TitleFontSize" for titles.
QString key(GridFonts::Part part, const char *name)
{
    return (part == GridFonts::Part::Titles ? QStringLiteral("Title") : QString()) + QLatin1String(name);
}

} // namespace

GridFont GridFonts::read(const IniFile &ini, const QString &resourceTitle, Part part)
{
    const QString s = section(resourceTitle);
    GridFont f;
    const int size = ini.intValue(s, key(part, "FontSize"), f.size);
    // A stored size of zero or below keeps the default size.
    if (size > 0)
        f.size = size;
    f.style = ini.value(s, key(part, "FontStyle"), f.style);
    const QString name = ini.value(s, key(part, "FontName"));
    // A blank or all-space face name keeps the default face.
    if (!name.trimmed().isEmpty())
        f.name = name;
    f.color = ini.intValue(s, key(part, "Color"), f.color);
    return f;
}

bool GridFonts::write(IniFile &ini, const QString &resourceTitle, Part part, const GridFont &font)
{
    const QString s = section(resourceTitle);
    // The && chain stops at the first failed write, so the keys after it are not written.
    return ini.setValue(s, key(part, "FontSize"), QString::number(font.size))
        && ini.setValue(s, key(part, "FontStyle"), font.style) && ini.setValue(s, key(part, "FontName"), font.name)
        && ini.setValue(s, key(part, "Color"), QString::number(font.color));
}

std::optional<GridFonts::Style> GridFonts::styleFromName(const QString &name)
{
    const QStringList names = styleNames();
    const qsizetype i = names.indexOf(name.trimmed());
    if (i < 0)
        return std::nullopt;
    // The index is read as two bits: 2 and 3 are bold, 1 and 3 are italic; e.g. index 3 gives bold
    // and italic.
    return Style{i >= 2, i == 1 || i == 3};
}

QString GridFonts::styleName(bool bold, bool italic)
{
    // The reverse of styleFromName: bold adds 2 and italic adds 1, so bold without italic picks
    // index 2.
    return styleNames().at((bold ? 2 : 0) + (italic ? 1 : 0));
}

QStringList GridFonts::styleNames()
{
    return {QStringLiteral("常规"), QStringLiteral("倾斜"), QStringLiteral("加粗"), QStringLiteral("加粗 倾斜")};
}

QList<int> GridFonts::sizeChoices(bool scalable, QList<int> bitmapSizes)
{
    if (scalable)
        return {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    // Sorting puts equal sizes side by side for std::unique, and non-positive ones are then
    // dropped; e.g. {12, 0, 8, 12} becomes {0, 8, 12} and then {8, 12}.
    std::sort(bitmapSizes.begin(), bitmapSizes.end());
    bitmapSizes.erase(std::unique(bitmapSizes.begin(), bitmapSizes.end()), bitmapSizes.end());
    bitmapSizes.removeIf([](int s) { return s <= 0; });
    return bitmapSizes;
}

} // namespace vek
