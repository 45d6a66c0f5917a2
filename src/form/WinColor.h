#pragma once

#include <QString>
#include <QtGlobal>

namespace vek {

// A colour as stored in layout texts and settings: the decimal value of a 32-bit
// Windows colour word. 0x00BBGGRR is an RGB colour (white 16777215); a negative value
// (high byte 0xFF) names a system colour by its low byte (-16777201 button face).
// The stored value is kept as it is, so an untouched colour is written back unchanged.
class WinColor {
public:
    // Indexes of the system colours.
    enum System {
        ScrollBar = 0, Desktop = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4,
        Window = 5, WindowFrame = 6, MenuText = 7, WindowText = 8, CaptionText = 9,
        ActiveBorder = 10, InactiveBorder = 11, AppWorkspace = 12, Highlight = 13,
        HighlightText = 14, ButtonFace = 15, ButtonShadow = 16, GrayText = 17,
        ButtonText = 18, InactiveCaptionText = 19, ButtonHighlight = 20, DarkShadow3D = 21,
        Light3D = 22, InfoText = 23, InfoBackground = 24, HotLight = 26,
        GradientActiveCaption = 27, GradientInactiveCaption = 28, MenuHighlight = 29,
        MenuBar = 30,
    };

    constexpr WinColor() = default;
    constexpr explicit WinColor(qint32 value) : m_value(value) {}
    static constexpr WinColor fromRgb(int r, int g, int b)
    {
        return WinColor(qint32((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF)));
    }
    static constexpr WinColor system(System index) { return WinColor(qint32(0xFF000000u | quint32(index))); }

    qint32 value() const { return m_value; }
    QString toText() const { return QString::number(m_value); }

    bool isSystem() const { return m_value < 0; }
    // The system colour's index (low byte); -1 for an RGB colour.
    int systemIndex() const { return isSystem() ? int(quint32(m_value) & 0xFF) : -1; }
    // 0xRRGGBB. A system colour gives the classic desktop scheme's value, for places
    // without a palette (printing); windows map system colours to their palette instead.
    // An unknown system index gives fallback. Palette bits of an RGB word are ignored.
    quint32 rgb(quint32 fallback = 0) const;

    friend bool operator==(WinColor a, WinColor b) { return a.m_value == b.m_value; }
    friend bool operator!=(WinColor a, WinColor b) { return a.m_value != b.m_value; }

private:
    qint32 m_value = 0;
};

} // namespace vek
