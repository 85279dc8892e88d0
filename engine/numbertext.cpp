/*
 * Turns Extended values into text with a decimal separator shared across the program.
 * DecimalSeparator reads it from the system locale on its first call, unless SetDecimalSeparator
 * has set it already. FloatToText rounds once with std::to_chars. It then rebuilds the digits in
 * fixed or E notation.
 */
#include "numbertext.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {
constexpr int kSignificantDigits = 15;
constexpr int kFixedMinExponent = -5;
constexpr int kFixedMaxExponent = 14;

std::optional<QChar>& separatorOverride()
{
    // A function-local static, so the whole program holds one separator, and an override lasts
    // until the next one.
    static std::optional<QChar> s;
    return s;
}

void stripTrailingZeros(QString& digits)
{
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
}
}  // namespace

QChar DecimalSeparator()
{
    if (!separatorOverride()) {
        const QString dp = QLocale::system().decimalPoint();
        // An empty locale decimal point falls back to '.'; otherwise only its first character is
        // used.
        separatorOverride() = dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
    }
    return *separatorOverride();
}

void SetDecimalSeparator(QChar separator)
{
    separatorOverride() = separator;
}

QString FloatToText(Extended v)
{
    if (std::isnan(v))
        return QStringLiteral("Nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    if (v == 0)
        return QStringLiteral("0");

    // Round once, to 15 significant digits: d.dddddddddddddde±x. std::to_chars
    // ignores the C library's locale, so the separator read here is always '.'.
    char buf[64];
    // A precision of 14 digits after the point gives 15 significant digits. The -1 leaves room for
    // the terminator written at end.
    const auto [end, status] = std::to_chars(buf, buf + sizeof buf - 1, v,
                                             std::chars_format::scientific, kSignificantDigits - 1);
    *end = '\0';
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    QString digits;
    digits.reserve(kSignificantDigits);
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += QLatin1Char(*p);
    // atoi reads the sign and leading zeros, so "e-05" gives -5.
    const int exponent = std::atoi(p + 1);

    QString out;
    if (negative)
        out += QLatin1Char('-');
    const QChar sep = DecimalSeparator();
    if (exponent >= kFixedMinExponent && exponent <= kFixedMaxExponent) {
        if (exponent >= 0) {
            // For 1234.5, digits is "123450000000000" and exponent is 3. That gives "1234" and a
            // fraction stripped to "5": "1234.5". For 100 the fraction is empty, giving "100".
            const QString intPart = digits.left(exponent + 1);
            QString frac = digits.mid(exponent + 1);
            stripTrailingZeros(frac);
            out += intPart;
            if (!frac.isEmpty())
                out += sep + frac;
        } else {
            // For 0.00025 (exponent -4), three zeros are prefixed, giving "0.00025" after
            // stripping.
            QString frac = QString(-exponent - 1, QLatin1Char('0')) + digits;
            stripTrailingZeros(frac);
            out += QLatin1Char('0') + QString(sep) + frac;
        }
    } else {
        // For 3e20, the mantissa strips to empty, giving "3E20".
        QString mant = digits.mid(1);
        stripTrailingZeros(mant);
        out += digits.left(1);
        if (!mant.isEmpty())
            out += sep + mant;
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return out;
}
