/*
 * Checks number texts against the program's layout rules and reads them back.
 * CheckNumberTextLayout accepts the three special words, then tries a fixed-notation pattern and
 * then an E-notation pattern, each compiled per decimal separator and cached for later calls. For
 * a match it counts significant digits and works out the decimal exponent, which must fall inside
 * the fixed window for fixed text and outside it for E text. ReadBack, WithinReadableRange and
 * RelativeDifference let a fuzz target compare a value with its parsed text.
 */
#include "numbertextcheck.h"

#include "engnotation.h"
#include "numbertext.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace srccalc;

namespace {
constexpr int kSignificantDigits = 15;
// Fixed notation covers decimal exponents -5 through 14; every other exponent must use E notation.
constexpr int kFixedMinExponent = -5;
constexpr int kFixedMaxExponent = 14;

QRegularExpression Anchored(const QString& Pattern)
{
    // The non-capturing group keeps any alternation inside Pattern under both anchors, so only the
    // whole text can match.
    return QRegularExpression(QStringLiteral("\\A(?:") + Pattern + QStringLiteral(")\\z"));
}

// Strips only leading zeros, so trailing zeros still count: "0" + "0012" gives "00012" and 2
// digits.
int SignificantDigits(const QString& Digits)
{
    QString s = Digits;
    while (s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return static_cast<int>(s.size());
}
}  // namespace

QString CheckNumberTextLayout(const QString& Text)
{
    if (Text == QLatin1String("Nan") || Text == QLatin1String("Inf") ||
        Text == QLatin1String("-Inf"))
        return {};

    // Fixed: an integer part without leading zeros, a fraction without
    // trailing zeros. Compiled once per separator.
    struct TPatterns {
        QChar Separator;
        QRegularExpression Fixed, Scientific;
    };
    // One entry per separator seen, kept for the whole process, so switching between '.' and ','
    // reuses the compiled patterns.
    static std::vector<TPatterns> Compiled;
    const QChar Separator = DecimalSeparator();
    auto Patterns = std::find_if(Compiled.begin(), Compiled.end(),
                                 [&](const TPatterns& p) { return p.Separator == Separator; });
    if (Patterns == Compiled.end()) {
        // Escaping makes a '.' separator match only a literal point, not any character.
        const QString sep = QRegularExpression::escape(QString(Separator));
        Compiled.push_back(
            {Separator,
             Anchored(QStringLiteral("-?(0|[1-9][0-9]*)(") + sep + QStringLiteral("([0-9]*[1-9]))?")),
             Anchored(QStringLiteral("-?([1-9])(") + sep +
                      QStringLiteral("([0-9]*[1-9]))?E(-?[1-9][0-9]*)"))});
        // Taken after push_back, because the vector may reallocate and the new entry is always the
        // last.
        Patterns = Compiled.end() - 1;
    }
    const QRegularExpression& Fixed = Patterns->Fixed;
    const QRegularExpression& Scientific = Patterns->Scientific;

    if (const auto m = Fixed.match(Text); m.hasMatch()) {
        // Group 1 is the integer part and group 3 the fraction digits without the separator; group
        // 3 is empty when there is no fraction.
        const QString Int = m.captured(1);
        const QString Frac = m.captured(3);
        if (Int == QLatin1String("0") && Frac.isEmpty())
            return Text.startsWith(QLatin1Char('-')) ? QStringLiteral("negative zero") : QString();
        if (SignificantDigits(Int + Frac) > kSignificantDigits)
            return QStringLiteral("more than 15 significant digits");
        // The decimal exponent of the value decides the notation.
        const auto FirstNonZero = std::find_if(Frac.begin(), Frac.end(),
                                               [](QChar c) { return c != QLatin1Char('0'); });
        // "123.4" gives 2; "0.00012" has its first non-zero fraction digit at index 3, giving -4;
        // "0.000001" gives -6, outside the fixed window.
        const int Exponent = Int != QLatin1String("0")
                                 ? static_cast<int>(Int.size()) - 1
                                 : -1 - static_cast<int>(FirstNonZero - Frac.begin());
        if (Exponent < kFixedMinExponent || Exponent > kFixedMaxExponent)
            return QStringLiteral("fixed notation for exponent %1").arg(Exponent);
        return {};
    }
    if (const auto m = Scientific.match(Text); m.hasMatch()) {
        // One leading digit plus the fraction digits of group 3.
        if (1 + m.captured(3).size() > kSignificantDigits)
            return QStringLiteral("more than 15 significant digits");
        bool ok = false;
        // toInt fails when the exponent digits overflow int, and that is reported rather than read
        // as 0.
        const int Exponent = m.captured(4).toInt(&ok);
        if (!ok)
            return QStringLiteral("exponent out of range");
        if (Exponent >= kFixedMinExponent && Exponent <= kFixedMaxExponent)
            return QStringLiteral("E notation for exponent %1").arg(Exponent);
        return {};
    }
    return QStringLiteral("not a number text");
}

Extended ReadBack(const QString& Text)
{
    // Empty text gives the no-value marker without calling the parser.
    const Extended v = Text.isEmpty() ? NaNValue() : ParseValue(Text);
    return v;
}

bool WithinReadableRange(Extended v)
{
    constexpr Extended kSmallest = 1e-4900L;
    constexpr Extended kLargest = 1e4900L;
    return std::fabs(v) >= kSmallest && std::fabs(v) <= kLargest;
}

Extended RelativeDifference(Extended a, Extended b)
{
    const Extended Scale = std::max(std::fabs(a), std::fabs(b));
    // Scale is 0 only when both are 0, which avoids 0 / 0.
    return Scale == 0 ? 0 : std::fabs(a - b) / Scale;
}
