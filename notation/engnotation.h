// Engineering notation: numbers as the user types and reads them ("100n",
// "5u", "1e3k", "1.5K"), in the user's decimal separator, and the 1-2-5
// steps of an axis. Qt Core only: the model, the files, the batch mode and
// the plot share it; colouring a field that holds such a number is the
// window's (fieldcolor.h).
#pragma once

#include "numbertype.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace srccalc {

// text as a finite decimal number in either decimal separator, optionally
// followed by one prefix letter; blanks around it are allowed. A text that
// is no such number gives NaNValue(), which no number read is: the value
// carries its own error.
Extended ParseValue(const QString& text);

// text as a decimal 32-bit integer (no prefix letters); nothing when it is
// none.
std::optional<std::int32_t> ParseInt(const QString& text);

// value with at most one SI prefix letter (chosen before rounding) and
// `digits` significant digits (0 counts as 1, more than 17 as 17), in
// the user's decimal separator: 1500, 4 -> "1.5K"; 2.5e-6 -> "2.5µ".
// NaN gives "NaN"; 1e27 and beyond the plain 15-digit number text.
QString FormatSI(double value, std::uint8_t digits);
// FormatSI with a unit, the prefix joined to the unit: 1500, 4, "V" ->
// "1.5 kV" as "1.5 KV" in the prefix table's letters; NaN gives "NaN".
QString FormatWithUnit(double value, std::uint8_t digits, const QString& Unit);

// 1-2-5 tick spacing: the smallest step m = {1,2,5} x 10^k with
// n * m >= Max - Min, and Start = the first multiple of m at or above Min.
// Needs a finite Max > Min; otherwise, and for n = 0, Start is left as it
// is and Step is not a usable step.
void TickSpacing(std::uint16_t n, double Min, double Max, double& Start, double& Step);

}  // namespace srccalc
