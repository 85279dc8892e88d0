// The one plain-text form of a number: log lines, engine messages, the
// exported table and export file names all use it.
#pragma once

#include "settings.h"

#include <QChar>
#include <QString>

// The user's decimal separator, taken from the system locale on first use.
QChar DecimalSeparator();
// Overrides the separator (tests, and a window that follows a locale change).
void SetDecimalSeparator(QChar separator);

// General format with 15 significant digits: fixed notation for decimal
// exponents -5 .. 14 (trailing zeros and separator removed), otherwise
// mantissa, "E", exponent without leading zeros ("2.5E-9", "1E15").
// Not a number: "Nan"; infinities: "Inf" and "-Inf".
QString FloatToText(Extended v);
