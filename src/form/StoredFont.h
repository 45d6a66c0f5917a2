#pragma once

#include "WinColor.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace vek {

// A font as layout texts store it: colour "|" height "|" face "|" pitch "|" pixels per
// inch "|" size "|" and four letters, "y" or "n", for bold, italic, underline and
// strike-out ("255|-16|黑体|0|96|12|nynn": red, italic, 12-point 黑体).
struct StoredFont {
    enum Pitch { DefaultPitch = 0, VariablePitch = 1, FixedPitch = 2 };

    WinColor color;
    int height = 0; // pixels; negative for a character height (point sizes)
    QString face;
    int pitch = DefaultPitch;
    int pixelsPerInch = 96;
    int size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // Nothing for an empty text (the control keeps its font) and for a text whose
    // numbers are not integers. Runs of "|" before each of the six parts are skipped;
    // the letters are the four characters after the "|" that follows the size, and any
    // letter but "y" is off.
    static std::optional<StoredFont> decode(QStringView text);
    // A face holding "|" or a line break loses them; an empty face is written as the
    // form's default face, as an empty part would shift the parts after it.
    QString encode() const;

    // The size applied: size wins over height; a height converts at the font's pixels
    // per inch. Bounded to 1..1000 points; 0 when neither is given.
    int pointSize() const;
    // Sets the size and the matching character height at 96 pixels per inch.
    void setPointSize(int points);

    static QString defaultFace() { return QStringLiteral("宋体"); }

    bool operator==(const StoredFont &) const = default;
};

} // namespace vek
