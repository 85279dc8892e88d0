/*
 * Two parallel tables indexed alike: entry i pairs a prefix letter with its factor, ascending from
 * 1e-24 to 1e24, and index 9 holds the letterless factor 1.
 */
#include "prefixes.h"

namespace srccalc {

const std::array<QChar, PrefixCount> PrefixChars = {
    QChar(u'y'), QChar(u'z'), QChar(u'a'), QChar(u'f'), QChar(u'p'),
    QChar(u'n'), QChar(u'\u00B5'), QChar(u'u'), QChar(u'm'), QChar(u'\0'),
    QChar(u'K'), QChar(u'k'), QChar(u'M'), QChar(u'G'), QChar(u'T'),
    QChar(u'P'), QChar(u'E'), QChar(u'Z'), QChar(u'Y'),
};

const std::array<Extended, PrefixCount> PrefixFactors = {
    1e-24L, 1e-21L, 1e-18L, 1e-15L, 1e-12L,
    1e-9L, 1e-6L, 1e-6L, 1e-3L, 1.0L,
    1e3L, 1e3L, 1e6L, 1e9L, 1e12L,
    1e15L, 1e18L, 1e21L, 1e24L,
};

}  // namespace srccalc
