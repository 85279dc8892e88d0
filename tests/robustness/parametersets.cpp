/*
 * Draws random parameter sets for the window test from one seeded mt19937_64, so a seed always
 * repeats the same sequence. Next decides once per set whether it is hostile, then asks ValueText
 * for each field text, StepsText for the step count and Chance for each box. ValueText writes
 * in-range values through Written, which picks one of four notations; hostile sets also get zeros,
 * negatives, unreadable or extreme texts. Every helper draws from the same Random, so changing the
 * order or number of calls in Next changes every later set of a seed. Describe turns a set into
 * one line for failure messages.
 */
#include "parametersets.h"

#include "Graph2D.h"
#include "engnotation.h"
#include "numbertext.h"

#include <cmath>
#include <iterator>

using namespace srccalc;

namespace {

// Share of sets drawn hostile; the other sets draw every value from Ranges, apart from the
// occasional "0" that a voltage gets either way.
constexpr double kHostileShare = 0.4;

// Bounds of a log-uniform draw; both must be positive, because LogUniform takes their logarithms.
struct TRange {
    double Lo, Hi;
};

// Typed values that do not parse, or parse to something no circuit has.
const char* const kUnreadable[] = {
    "", " ", "abc", "k", "4k7", "1g", "--1", "1e", "e3", "inf", "-inf", "nan", "NaN", "0x10",
    "1e5000", "1e-5000", "1..2", "\xC2\xB5", "1 2", "+", "12%", "1e3kk",
};
// Magnitudes far outside every range, still readable.
const char* const kExtreme[] = {
    "1e-300", "1e300", "1e-30y", "1e30Y", "1e4000", "1e-4000", "1e4930", "5e-4950",
};

}  // namespace

QString TParameterSet::Describe() const
{
    // Quotes each text, so that an empty or blank entry still shows in the message.
    const auto Q = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    // The field texts and the flags are split over three templates, each filled by its own arg
    // calls.
    return QStringLiteral("Vin=%1 Cq1=%2 Cq2=%3 Cres=%4 Ls1=%5 Ls2=%6 Lh=%7 R2=%8 u=%9 ")
               .arg(Q(Vin), Q(Cq1), Q(Cq2), Q(Cres), Q(Ls1), Q(Ls2), Q(Lh), Q(R2), Q(U)) +
           QStringLiteral("Iout=%1 Vout=%2 Ton=%3 Toff=%4 Steps=%5 ")
               .arg(Q(Iout), Q(Vout), Q(Ton), Q(Toff), Q(Steps)) +
           QStringLiteral("Ls2=Ls1:%1 autoCres:%2 Cq2=Cq1:%3 currentGiven:%4 transformed:%5 "
                          "autoZoom:%6 track:%7 view:%8")
               .arg(Ls2FollowsLs1)
               .arg(AutoCres)
               .arg(Cq2FollowsCq1)
               .arg(CurrentGiven)
               .arg(Transformed)
               .arg(AutoZoom)
               .arg(TrackBar)
               .arg(View);
}

bool TParameterSetGenerator::Chance(double p)
{
    // True with probability p, taking its draw from the shared Random.
    return std::bernoulli_distribution(p)(Random);
}

double TParameterSetGenerator::LogUniform(double Lo, double Hi)
{
    // Uniform in the logarithm, so each decade is equally likely: with Lo = 1e-3 and Hi = 1e3,
    // each of the six decades, such as 1e-3 .. 1e-2 or 1e2 .. 1e3, is drawn a sixth of the time.
    return std::exp(std::uniform_real_distribution<double>(std::log(Lo), std::log(Hi))(Random));
}

// The ways people write a number: engineering notation with either letter of
// micro and kilo, the plain 15-digit text, or an exponent.
QString TParameterSetGenerator::Written(double Value)
{
    // Each of the four notations is picked with probability 1/4.
    switch (std::uniform_int_distribution<int>(0, 3)(Random)) {
    case 0:
        // FormatSI's own spelling, with a second argument drawn from 1 to 6.
        return FormatSI(Value, static_cast<std::uint8_t>(
                                             std::uniform_int_distribution<int>(1, 6)(Random)));
    case 1: {
        // Rewrites FormatSI's micro sign (U+00B5) as 'u' and 'K' as 'k', the other spellings a
        // user types.
        QString Text = FormatSI(Value, 4);
        Text.replace(QChar(0x00B5), QLatin1Char('u'));
        Text.replace(QLatin1Char('K'), QLatin1Char('k'));
        return Text;
    }
    case 2:
        // The plain long text.
        return FloatToText(Value);
    default: {
        // QString::number always writes '.', so it is replaced with the locale's separator, e.g.
        // "4.700e-06" with the locale's separator in place of '.'.
        QString Text = QString::number(Value, 'e', 3);
        Text.replace(QLatin1Char('.'), DecimalSeparator());
        return Text;
    }
    }
}

QString TParameterSetGenerator::ValueText(TQuantity Quantity, bool Hostile)
{
    // The ranges engineers meet, and far beyond: 1 pF .. 1 F, 1 nH .. 1 H,
    // 1 mΩ .. 1 kΩ, up to 10 kV, 1 mA .. 1 kA, 1 ns .. 1 ms, ü 0.01 .. 100.
    static const TRange Ranges[] = {
        {1e-12, 1}, {1e-9, 1}, {1e-3, 1e3}, {1e-3, 1e4}, {1e-3, 1e3}, {1e-9, 1e-3}, {1e-2, 1e2},
    };
    // Ranges is indexed by the enum's value, so its rows must stay in TQuantity's order:
    // Capacitance, Inductance, Resistance, Voltage, Current, Time, Ratio.
    const TRange Range = Ranges[static_cast<int>(Quantity)];

    // The input voltage range starts at 0 itself.
    if (Quantity == TQuantity::Voltage && Chance(0.03))
        return QStringLiteral("0");
    // One draw picks the outcome of a hostile value: below 0.76 in range (76 %), then zero
    // spellings, negative values, unreadable texts and extremes at 6 % each.
    const double Kind = std::uniform_real_distribution<double>(0, 1)(Random);
    if (!Hostile || Kind < 0.76)
        return Written(LogUniform(Range.Lo, Range.Hi));
    if (Kind < 0.82) {
        // Zero with a prefix or a sign, which must read as zero all the same.
        static const char* const Zeros[] = {"0", "0n", "-0", "0k"};
        return QString::fromUtf8(Zeros[std::uniform_int_distribution<std::size_t>(
            0, std::size(Zeros) - 1)(Random)]);
    }
    // A magnitude in range, but negative.
    if (Kind < 0.88)
        return Written(-LogUniform(Range.Lo, Range.Hi));
    if (Kind < 0.94)
        return QString::fromUtf8(kUnreadable[std::uniform_int_distribution<std::size_t>(
            0, std::size(kUnreadable) - 1)(Random)]);
    return QString::fromUtf8(
        kExtreme[std::uniform_int_distribution<std::size_t>(0, std::size(kExtreme) - 1)(Random)]);
}

QString TParameterSetGenerator::StepsText(int MaxSteps)
{
    // 85 % a count from 1 to MaxSteps; otherwise zero, negatives down to the smallest int, a
    // non-number, an empty text, a fraction or an exponent.
    const double Kind = std::uniform_real_distribution<double>(0, 1)(Random);
    if (Kind < 0.85)
        return QString::number(std::uniform_int_distribution<int>(1, MaxSteps)(Random));
    static const char* const Odd[] = {"0", "-1", "-2147483648", "x", "", "2.5", "1e1"};
    return QString::fromUtf8(
        Odd[std::uniform_int_distribution<std::size_t>(0, std::size(Odd) - 1)(Random)]);
}

TParameterSet TParameterSetGenerator::Next(int MaxSteps)
{
    TParameterSet Set;
    // Drawn once, so a non-hostile set has no hostile field, while a hostile set still has about
    // three quarters of its values in range.
    const bool Hostile = Chance(kHostileShare);
    Set.Vin = ValueText(TQuantity::Voltage, Hostile);
    Set.Cq1 = ValueText(TQuantity::Capacitance, Hostile);
    Set.Cq2 = ValueText(TQuantity::Capacitance, Hostile);
    Set.Cres = ValueText(TQuantity::Capacitance, Hostile);
    Set.Ls1 = ValueText(TQuantity::Inductance, Hostile);
    Set.Ls2 = ValueText(TQuantity::Inductance, Hostile);
    Set.Lh = ValueText(TQuantity::Inductance, Hostile);
    Set.R2 = ValueText(TQuantity::Resistance, Hostile);
    Set.U = ValueText(TQuantity::Ratio, Hostile);
    Set.Iout = ValueText(TQuantity::Current, Hostile);
    Set.Vout = ValueText(TQuantity::Voltage, Hostile);
    Set.Ton = ValueText(TQuantity::Time, Hostile);
    Set.Toff = ValueText(TQuantity::Time, Hostile);
    // Non-hostile sets always get a valid count: with MaxSteps = 3, one of 1, 2 or 3.
    Set.Steps = Hostile ? StepsText(MaxSteps)
                        : QString::number(std::uniform_int_distribution<int>(1, MaxSteps)(Random));
    // Coupling boxes and options, each an independent coin with its own odds.
    Set.Ls2FollowsLs1 = Chance(0.25);
    Set.AutoCres = Chance(0.25);
    Set.Cq2FollowsCq1 = Chance(0.7);
    Set.CurrentGiven = Chance(0.7);
    Set.Transformed = Chance(0.7);
    Set.AutoZoom = Chance(0.85);
    // Both bounds are inclusive: 0 .. 100 for the slider, 0 .. 2 for the view.
    Set.TrackBar = std::uniform_int_distribution<int>(0, 100)(Random);
    Set.View = std::uniform_int_distribution<int>(0, 2)(Random);
    return Set;
}
