// FloatToText and FormatSI on any 80-bit pattern.
//
// Input: ten bytes of the value (little-endian x87 layout), one byte of
// digits for FormatSI, one settings byte (bit 0: comma as decimal separator).
#include "fuzzinput.h"
#include "fuzztargets.h"
#include "numbertextcheck.h"

#include "engnotation.h"
#include "prefixes.h"
#include "numbertext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace srccalc;

namespace {

constexpr Extended kTextTolerance = 1e-14L;
constexpr int kMaxFormatDigits = 17;

QString CheckFloatToText(Extended v)
{
    const QString Text = FloatToText(v);
    if (const QString Layout = CheckNumberTextLayout(Text); !Layout.isEmpty())
        return QStringLiteral("FloatToText: ") + Layout + QStringLiteral(": ") + Text;
    if (std::isnan(v))
        return Text == QLatin1String("Nan") ? QString()
                                            : QStringLiteral("FloatToText of a NaN: ") + Text;
    if (std::isinf(v))
        return Text == (v > 0 ? QLatin1String("Inf") : QLatin1String("-Inf"))
                   ? QString()
                   : QStringLiteral("FloatToText of an infinity: ") + Text;
    if (Text == QLatin1String("Nan") || Text.endsWith(QLatin1String("Inf")))
        return QStringLiteral("FloatToText of a number: ") + Text;
    if (WithinReadableRange(v)) {
        const Extended Back = ReadBack(Text);
        if (IsNaNValue(Back) || RelativeDifference(v, Back) > kTextTolerance)
            return QStringLiteral("FloatToText does not read back: ") + Text;
    }
    return {};
}

QString CheckFormatSI(double d, std::uint8_t Digits)
{
    const QString Text = FormatSI(d, Digits);
    if (std::isnan(d))
        return Text == QLatin1String("NaN") ? QString()
                                            : QStringLiteral("FormatSI of a NaN: ") + Text;
    if (d == 0)
        return Text == QLatin1String("0") ? QString() : QStringLiteral("FormatSI of 0: ") + Text;
    if (std::isinf(d) || std::fabs(d) >= 1e27) {
        // Beyond the largest prefix: the plain number text.
        return Text == FloatToText(d) ? QString()
                                      : QStringLiteral("FormatSI beyond the prefixes: ") + Text;
    }

    // A mantissa in the general format, then at most one prefix letter.
    QString Mantissa = Text;
    Extended Factor = 1;
    for (std::size_t i = 0; i < PrefixCount; ++i) {
        if (i != NoPrefixIndex && !Mantissa.isEmpty() && Mantissa.back() == PrefixChars[i]) {
            Factor = PrefixFactors[i];
            Mantissa.chop(1);
            break;
        }
    }
    if (Text.endsWith(QLatin1Char('u')) || Text.endsWith(QLatin1Char('k')))
        return QStringLiteral("FormatSI wrote the second letter of a pair: ") + Text;
    const Extended m = ReadBack(Mantissa);
    if (IsNaNValue(m))
        return QStringLiteral("FormatSI mantissa does not read: ") + Text;
    // The prefix was chosen before rounding: below 1000, and at least 1
    // unless even the smallest prefix leaves less.
    if (std::fabs(m) > 1000 || (Factor > 1e-24L && std::fabs(m) < 0.999L))
        return QStringLiteral("FormatSI mantissa out of its range: ") + Text;
    const int Effective = std::clamp<int>(Digits, 1, kMaxFormatDigits);
    const Extended Tolerance = std::pow(10.0L, 1 - Effective) + kTextTolerance;
    const Extended Back = m * Factor;
    // Subnormal doubles carry fewer digits than asked for.
    if (std::fabs(d) >= DBL_MIN && RelativeDifference(d, Back) > Tolerance)
        return QStringLiteral("FormatSI does not read back: ") + Text;
    return {};
}

}  // namespace

QString FuzzNumberText(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    const Extended v = In.Bits();
    const std::uint8_t Digits = In.Byte();
    const std::uint8_t Settings = In.Byte();

    const QChar PreviousSeparator = DecimalSeparator();
    SetDecimalSeparator(Settings & 1 ? QLatin1Char(',') : QLatin1Char('.'));
    QString Failure = CheckFloatToText(v);
    if (Failure.isEmpty())
        Failure = CheckFormatSI(static_cast<double>(v), Digits);
    SetDecimalSeparator(PreviousSeparator);
    return Failure;
}
