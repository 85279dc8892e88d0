/*
 * Builds the no-value marker with all ten value bytes set and matches it bitwise.
 */
#include "extended.h"

#include <cstring>

namespace srccalc {

Extended NaNValue()
{
    Extended v = 0;
    std::memset(&v, 0xFF, kExtendedBytes);
    return v;
}

bool IsNaNValue(Extended x)
{
    static const Extended marker = NaNValue();
    return SameBits(x, marker);
}

}  // namespace srccalc
