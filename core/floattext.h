// The one plain-text form of a number: log lines, engine messages, the
// exported table and export file names all use it.
#pragma once

#include "extended.h"

#include <string>

namespace srccalc {

// The decimal separator, UTF-8: "." until the program sets the user's.
// Set it once at start, before any thread formats numbers.
const std::string& DecimalSeparatorString();
void SetDecimalSeparatorString(std::string separator);

// General format with 15 significant digits: fixed notation for decimal
// exponents -5 .. 14 (trailing zeros and separator removed), otherwise
// mantissa, "E", exponent without leading zeros ("2.5E-9", "1E15").
// Not a number: "Nan"; infinities: "Inf" and "-Inf". UTF-8.
std::string FloatToString(Extended v);

}  // namespace srccalc
