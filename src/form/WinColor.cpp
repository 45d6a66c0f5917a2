/*
 * Maps a WinColor to 0xRRGGBB: system colours through a fixed classic-scheme table, and RGB words
 * by swapping the red and blue bytes.
 */
#include "WinColor.h"

#include <array>

namespace vek {

namespace {

// The classic desktop scheme, by system colour index (25 is not used).
constexpr std::array<quint32, 31> kClassic = {
    0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8,
    0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000,
    0xFFFFE1, 0,        0x000080, 0xA6CAF0, 0xC0C0C0, 0x0A246A, 0xD4D0C8,
};

} // namespace

quint32 WinColor::rgb(quint32 fallback) const
{
    if (isSystem()) {
        const int index = systemIndex();
        // Index 25 and any index past the table's 31 entries have no colour, so fallback is
        // returned.
        if (index >= int(kClassic.size()) || index == 25)
            return fallback;
        return kClassic[index];
    }
    const quint32 bgr = quint32(m_value);
    // Example: 255 (0x0000FF, red in BGR order) becomes 0xFF0000; the high byte is dropped.
    return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

} // namespace vek
