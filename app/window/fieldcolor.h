// The input fields' background: light red while a field's text is no
// number, silver for a value the program derives, white otherwise.
#pragma once

#include "engnotation.h"

#include <cstdint>

class QLineEdit;

namespace srccalc {

// Field background colours (0x00BBGGRR).
inline constexpr std::uint32_t FieldColorNormal = 0xFFFFFF;    // white
inline constexpr std::uint32_t FieldColorError = 0x6060FF;     // light red
inline constexpr std::uint32_t FieldColorReadOnly = 0xC0C0C0;  // silver, derived values

// The text of edit read by ParseValue. Failure gives NaNValue() and colours
// edit light red; on success a light-red edit turns white again and any
// other colour stays.
Extended ReadField(QLineEdit* edit);

// The background colour of a field, kept as its palette's Base colour.
std::uint32_t FieldColor(const QLineEdit* edit);
void SetFieldColor(QLineEdit* edit, std::uint32_t bgr);

}  // namespace srccalc
