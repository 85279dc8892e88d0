#include "engnotation.h"
#include "numbertext.h"
#include "prefixes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace srccalc {

namespace {
constexpr double kMantissaLimit = 1000.0;
constexpr int kMaxDigits = 17;   // a double holds no more
constexpr int kFixedMinExponent = -5;
constexpr int kFixedMaxExponent = 14;

// General format with `digits` significant digits in its shortest form: no
// trailing zeros, no trailing separator; fixed notation for decimal
// exponents -5 .. 14, else mantissa "E" exponent.
QString GeneralText(double v, int digits)
{
    // std::to_chars ignores the C library's locale, so the only separator in
    // the digits is its own '.', whatever locale the toolkit switched on.
    char buf[48];
    const auto [end, status] =
        std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, digits - 1);
    *end = '\0';   // [-]d.ddde[+-]xx
    const bool negative = buf[0] == '-';
    QString significand;
    const char* p = buf + (negative ? 1 : 0);
    for (; *p != 'e'; ++p)
        if (*p != '.')
            significand += QLatin1Char(*p);
    const int exponent = std::atoi(p + 1);
    while (significand.size() > 1 && significand.endsWith(QLatin1Char('0')))
        significand.chop(1);

    const QChar sep = DecimalSeparator();
    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent < kFixedMinExponent || exponent > kFixedMaxExponent) {
        out += significand.at(0);
        if (significand.size() > 1)
            out += sep + significand.mid(1);
        return out + QLatin1Char('E') + QString::number(exponent);
    }
    if (exponent < 0) {
        return out + QLatin1Char('0') + sep + QString(-exponent - 1, QLatin1Char('0')) +
               significand;
    }
    const int intDigits = exponent + 1;
    if (significand.size() <= intDigits)
        return out + significand + QString(intDigits - significand.size(), QLatin1Char('0'));
    return out + significand.left(intDigits) + sep + significand.mid(intDigits);
}
}  // namespace

QString FormatSI(double value, std::uint8_t digits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (value == 0)
        return QStringLiteral("0");

    // The prefix is chosen before rounding, from the smallest factor up, so
    // 999.99996e-6 with 4 digits reads 1000µ.
    const int precision = std::clamp<int>(digits, 1, kMaxDigits);
    for (std::size_t i = 0; i < PrefixCount; ++i) {
        const auto q = static_cast<double>(Extended(value) / PrefixFactors[i]);
        if (std::fabs(q) < kMantissaLimit) {
            QString text = GeneralText(q, precision);
            if (i != NoPrefixIndex)
                text += PrefixChars[i];
            return text;
        }
    }
    // 1e27 and beyond, and infinities.
    return FloatToText(value);
}

QString FormatWithUnit(double value, std::uint8_t digits, const QString& Unit)
{
    QString Text = FormatSI(value, digits);
    if (!std::isfinite(value))
        return Text;
    // The prefix letter, if any, is the last character and belongs to the unit.
    qsizetype NumberEnd = Text.size();
    if (NumberEnd > 0 && !Text.back().isDigit())
        --NumberEnd;
    return Text.left(NumberEnd) + QLatin1Char(' ') + Text.mid(NumberEnd) + Unit;
}

}  // namespace srccalc
