// The SI prefix letters shared by number input and number output.
#pragma once

#include "numbertype.h"

#include <QChar>

#include <array>
#include <cstddef>

namespace srccalc {

inline constexpr std::size_t PrefixCount = 19;

// Index of the entry without a prefix letter (factor 1).
inline constexpr std::size_t NoPrefixIndex = 9;

// Ordered from the smallest factor up. Parsing takes the first entry whose
// letter matches, so of the pairs micro (U+00B5, u) and kilo (K, k) the first
// letter is the one written on output and both are read. The no-prefix entry
// is U+0000, which never matches a typed character.
extern const std::array<QChar, PrefixCount> PrefixChars;
extern const std::array<Extended, PrefixCount> PrefixFactors;

}  // namespace srccalc
