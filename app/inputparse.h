// Reading the input fields: numbers in engineering notation ("100n", "5u",
// "1e3k") and plain integers, with the field turning light red while its
// text cannot be read.
#pragma once

#include "numbertype.h"

#include <QString>

#include <cstdint>

class QLineEdit;

namespace srccalc {

// Set by every failed parse; only the caller clears it. One per thread:
// the design views' workers and a script's threads parse too, and a
// failure of theirs is no failure of the window's fields.
extern thread_local bool InputError;

// Field background colours (0x00BBGGRR).
inline constexpr std::uint32_t FieldColorNormal = 0xFFFFFF;    // white
inline constexpr std::uint32_t FieldColorError = 0x6060FF;     // light red
inline constexpr std::uint32_t FieldColorReadOnly = 0xC0C0C0;  // silver, derived values

// text, or the text of edit when text is empty: a finite decimal number in
// the user's decimal separator, optionally followed by one prefix letter.
// Failure gives NaNValue(), sets InputError and colours edit light red; on
// success a light-red edit turns white again and any other colour stays.
// edit may be null; then an empty text is a failed parse.
Extended ParseValue(const QString& text, QLineEdit* edit);

// The text of edit as a decimal 32-bit integer (no prefix letters). Success
// colours edit white; failure gives 0, sets InputError and colours it light
// red.
std::int32_t ParseInt(QLineEdit* edit);

// The background colour of a field, kept as its palette's Base colour.
std::uint32_t FieldColor(const QLineEdit* edit);
void SetFieldColor(QLineEdit* edit, std::uint32_t bgr);

}  // namespace srccalc
