// What every number text of the program must look like, and how close it
// must read back: the oracle shared by the fuzz targets.
#pragma once

#include "numbertype.h"

#include <QString>

// The layout of FloatToText: "Nan", "Inf", "-Inf", fixed notation with at
// most 15 significant digits, or mantissa "E" exponent for exponents outside
// -5 .. 14; the current decimal separator; no trailing zeros. Empty when the
// text has that layout, else what is wrong with it.
QString CheckNumberTextLayout(const QString& Text);

// Reads Text back with the fields' parser.
// Gives the no-value marker when it does not parse.
Extended ReadBack(const QString& Text);

// Whether the 15-digit text of v must read back close to v: not at the ends
// of the Extended range, where rounding to 15 digits leaves it (above
// LDBL_MAX) or the parser refuses a result below the normal range.
bool WithinReadableRange(Extended v);

// Relative difference |a - b| / max(|a|, |b|); 0 when both are 0.
Extended RelativeDifference(Extended a, Extended b);
