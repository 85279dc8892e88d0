// Colours are given as 24-bit 0x00BBGGRR values (red in the lowest byte), as
// the rest of the program writes them; Qt wants 0xAARRGGBB.
#pragma once

#include <QColor>
#include <QRgb>

#include <cstdint>

namespace srccalc {

inline QRgb BgrToRgb(std::uint32_t bgr)
{
    return qRgb(bgr & 0xFFu, (bgr >> 8) & 0xFFu, (bgr >> 16) & 0xFFu);
}

inline std::uint32_t RgbToBgr(QRgb rgb)
{
    return static_cast<std::uint32_t>(qRed(rgb)) |
           static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
           static_cast<std::uint32_t>(qBlue(rgb)) << 16;
}

}  // namespace srccalc
