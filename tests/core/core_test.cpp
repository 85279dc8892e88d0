#include "floattext.h"
#include "rootfinder.h"
#include "../commalocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>

using namespace srccalc;

namespace {

class Sine : public IFunction {
public:
    Extended Value(Extended x) const override { return std::sin(x); }
};
class Cosine : public IFunction {
public:
    Extended Value(Extended x) const override { return std::cos(x); }
};
class NaNFunction : public IFunction {
public:
    Extended Value(Extended) const override { return std::numeric_limits<Extended>::quiet_NaN(); }
};

constexpr Extended kPi = std::numbers::pi_v<Extended>;

TEST(NaNValue, IsTheAllOnesPatternAndOnlyThat)
{
    const Extended m = NaNValue();
    unsigned char bytes[10];
    std::memcpy(bytes, &m, 10);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(IsNaNValue(m));
    EXPECT_FALSE(IsNaNValue(std::numeric_limits<Extended>::quiet_NaN()));
    EXPECT_FALSE(IsNaNValue(-std::numeric_limits<Extended>::quiet_NaN()));
    EXPECT_FALSE(IsNaNValue(0));
    EXPECT_TRUE(IsNaNValue(IFunction().Value(1)));
}

// The root finder's documented examples on sin(t) over the first quarter wave.
TEST(FindRoot, WorkedExamples)
{
    Sine f;
    Cosine df;

    Extended t = 1e-20L;
    EXPECT_TRUE(FindRoot(f, df, t, 0.5L, 0, kPi / 2, +1));
    EXPECT_NEAR(static_cast<double>(t), static_cast<double>(kPi / 6), 1e-12);

    // Positive slope everywhere but a falling crossing wanted: one jump to
    // pi/4 + 1e-20, then the slope is still wrong.
    t = 1e-20L;
    EXPECT_FALSE(FindRoot(f, df, t, 0.5L, 0, kPi / 2, -1));
    EXPECT_EQ(t, kPi / 4 + 1e-20L);

    // On the level already: accepted without moving when the slope agrees.
    t = kPi / 6;
    const Extended level = std::sin(t);
    EXPECT_TRUE(FindRoot(f, df, t, level, 0, kPi / 2, +1));
    EXPECT_EQ(t, kPi / 6);
    EXPECT_FALSE(FindRoot(f, df, t, level, 0, kPi / 2, -1));
}

TEST(FindRoot, StaysInsideTheWindow)
{
    Sine f;
    Cosine df;
    // From 0.1 the full Newton step towards sin = 0.99 lands beyond pi/2;
    // the damping must keep every accepted point inside [0, 1.2].
    Extended t = 0.1L;
    FindRoot(f, df, t, 0.99L, 0, 1.2L, +1);
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 1.2L);
}

// f(t) = (t - 2)^2 and its slope, counting the evaluations of f.
class CountingParabola : public IFunction {
public:
    Extended Value(Extended x) const override
    {
        ++Evaluations;
        return (x - 2) * (x - 2);
    }
    mutable int Evaluations = 0;
};
class ParabolaSlope : public IFunction {
public:
    Extended Value(Extended x) const override { return 2 * (x - 2); }
};

// After a jump the residual is still the one from before it. From t = 1 the
// slope falls (a rising crossing is wanted), so the search jumps to 5, where
// f(5) = 9 is far worse than the stale residual 1: no damped step can be
// accepted and the search gives up where it stands. It must do so once the
// step no longer moves t, not after halving the step down to its underflow
// (about 16,400 evaluations; a window froze for half a minute on such runs).
TEST(FindRoot, GivesUpOnceTheStepNoLongerMovesTheTrialPoint)
{
    constexpr int kAtMostEvaluations = 200;
    CountingParabola f;
    ParabolaSlope df;

    Extended t = 1;
    EXPECT_FALSE(FindRoot(f, df, t, 0, 0, 8, +1));
    EXPECT_EQ(t, 5);
    EXPECT_LT(f.Evaluations, kAtMostEvaluations);

    // From outside the window every trial is refused; the search ends where
    // it started.
    f.Evaluations = 0;
    t = 11;
    EXPECT_FALSE(FindRoot(f, df, t, 64, 0, 8, +1));
    EXPECT_EQ(t, 11);
    EXPECT_LT(f.Evaluations, kAtMostEvaluations);
}

// Scale * (t^3 - 2t + 2), the classic cubic on which plain Newton steps
// cycle between 0 and 1; it gives up after Limit evaluations so that a
// search that never ends fails the test instead of hanging it.
class ScaledCycleCubic : public IFunction {
public:
    ScaledCycleCubic(Extended Scale, int Limit) : Scale(Scale), Limit(Limit) {}
    Extended Value(Extended x) const override
    {
        if (++Evaluations > Limit)
            throw std::runtime_error("search does not end");
        return Scale * (x * x * x - 2 * x + 2);
    }
    mutable int Evaluations = 0;

private:
    Extended Scale;
    int Limit;
};
class ScaledCycleCubicSlope : public IFunction {
public:
    explicit ScaledCycleCubicSlope(Extended Scale) : Scale(Scale) {}
    Extended Value(Extended x) const override { return Scale * (3 * x * x - 2); }

private:
    Extended Scale;
};

// The damping breaks the cycle; the steps then settle in the local minimum
// at sqrt(2/3), where f is positive and the slope flat, and the search fails
// there. Scaled by 1e3000 the squared residuals overflow, every trial would
// count as no worse and the undamped cycle would run for ever (a window hung
// on a typed input voltage of 1e4930): the search must give up instead.
TEST(FindRoot, EndsWhenTheSquaredResidualOverflows)
{
    constexpr int kLimit = 100000;
    ScaledCycleCubic f(1, kLimit);
    ScaledCycleCubicSlope df(1);
    Extended t = 0;
    EXPECT_FALSE(FindRoot(f, df, t, 0, -10, 10, 0));
    EXPECT_NEAR(static_cast<double>(t), std::sqrt(2.0 / 3.0), 1e-9);

    ScaledCycleCubic huge(1e3000L, kLimit);
    ScaledCycleCubicSlope hugeSlope(1e3000L);
    t = 0;
    bool Found = true;
    EXPECT_NO_THROW(Found = FindRoot(huge, hugeSlope, t, 0, -10, 10, 0));
    EXPECT_FALSE(Found);
}

// A * ((t - a) - (b - t)) for the two neighbours a = 1 and b just above it:
// -A * 2^-63 at a, +A * 2^-63 at b, exactly. The slope object claims half
// the true slope, so every Newton step overshoots from one neighbour to the
// other. Gives up after Limit evaluations, so that a search that never ends
// fails the test instead of hanging it.
class NeighbourLine : public IFunction {
public:
    NeighbourLine(Extended A, int Limit) : A(A), Limit(Limit) {}
    Extended Value(Extended t) const override
    {
        if (++Evaluations > Limit)
            throw std::runtime_error("search does not end");
        return A * ((t - a) - (b - t));
    }
    static constexpr Extended a = 1;
    static inline const Extended b = std::nextafter(1.0L, 2.0L);
    mutable int Evaluations = 0;

private:
    Extended A;
    int Limit;
};
class ConstantSlope : public IFunction {
public:
    explicit ConstantSlope(Extended A) : A(A) {}
    Extended Value(Extended) const override { return A; }

private:
    Extended A;
};

// With A = 1e-4000 the residuals are about 1e-4019 and their squares
// underflow to 0: every overshooting step was accepted as "no worse" and the
// search swung between the two neighbours for ever (a window hung on a typed
// magnetising inductance of 1e-4000 H). Such a residual counts as reached.
TEST(FindRoot, EndsWhenTheSquaredResidualUnderflows)
{
    constexpr int kLimit = 100000;
    NeighbourLine f(1e-4000L, kLimit);
    ConstantSlope df(1e-4000L);
    Extended t = NeighbourLine::a;
    bool Found = false;
    EXPECT_NO_THROW(Found = FindRoot(f, df, t, 0, 0, 2, 0));
    EXPECT_TRUE(Found);
    EXPECT_TRUE(t == NeighbourLine::a || t == NeighbourLine::b);

    // With A = 1 the residual 2^-63 squares to 2^-126 < 1e-20: reached at
    // once, without a step.
    NeighbourLine g(1, kLimit);
    ConstantSlope dg(1);
    t = NeighbourLine::a;
    EXPECT_TRUE(FindRoot(g, dg, t, 0, 0, 2, 0));
}

TEST(FindRoot, TerminatesOnNaN)
{
    NaNFunction nanf;
    Cosine df;
    Sine f;
    Extended t = 0.3L;
    EXPECT_FALSE(FindRoot(nanf, df, t, 0.5L, 0, 1, +1));
    t = 0.3L;
    EXPECT_FALSE(FindRoot(f, nanf, t, 0.5L, 0, 1, +1));
}

struct TextCase {
    const char* name;
    Extended value;
    const char* point;
    const char* comma;
};

TEST(FloatToString, LayoutTable)
{
    const TextCase cases[] = {
        {"zero", 0.0L, "0", "0"},
        {"minus zero", -0.0L, "0", "0"},
        {"integer", 400.0L, "400", "400"},
        {"fraction", 12.5L, "12.5", "12,5"},
        {"lowest fixed", 1e-5L, "0.00001", "0,00001"},
        {"below fixed", 2.5e-9L, "2.5E-9", "2,5E-9"},
        {"highest fixed", 123456789012345.0L, "123456789012345", "123456789012345"},
        {"above fixed", 1e15L, "1E15", "1E15"},
        {"rounded to 15", 1.0L / 3.0L, "0.333333333333333", "0,333333333333333"},
        {"negative", -2.5e-3L, "-0.0025", "-0,0025"},
        {"rounding carries", 9.9999999999999999L, "10", "10"},
        {"one step below fixed", 1e-6L, "1E-6", "1E-6"},
        {"big exponent", 1.5e300L, "1.5E300", "1,5E300"},
        {"tiny", -3e-4000L, "-3E-4000", "-3E-4000"},
    };
    for (const auto& c : cases) {
        SetDecimalSeparatorString(".");
        EXPECT_EQ(FloatToString(c.value), c.point) << c.name;
        SetDecimalSeparatorString(",");
        EXPECT_EQ(FloatToString(c.value), c.comma) << c.name;
    }
    // A separator of more than one byte in UTF-8 (the Arabic one) is written whole.
    SetDecimalSeparatorString("\u066B");
    EXPECT_EQ(FloatToString(-2.5e-3L), "-0\u066B0025");
    EXPECT_EQ(FloatToString(1.5e300L), "1\u066B5E300");
    SetDecimalSeparatorString(".");
    EXPECT_EQ(FloatToString(std::numeric_limits<Extended>::quiet_NaN()), "Nan");
    EXPECT_EQ(FloatToString(NaNValue()), "Nan");
    EXPECT_EQ(FloatToString(std::numeric_limits<Extended>::infinity()), "Inf");
}

// The exported table once held "-0,4,10774715176438" where the C library ran
// in the user's German locale: the text must follow the separator asked for,
// never the C library's.
TEST(FloatToString, IgnoresTheCLibraryLocale)
{
    TCommaLocaleScope german;
    REQUIRE_COMMA_LOCALE(german);
    const TextCase cases[] = {
        {"table value", -0.410774715176438L, "-0.410774715176438", "-0,410774715176438"},
        {"integer", 400.0L, "400", "400"},
        {"below fixed", 2.5e-9L, "2.5E-9", "2,5E-9"},
        {"lowest fixed", 1e-5L, "0.00001", "0,00001"},
    };
    for (const auto& c : cases) {
        SetDecimalSeparatorString(".");
        EXPECT_EQ(FloatToString(c.value), c.point) << c.name;
        SetDecimalSeparatorString(",");
        EXPECT_EQ(FloatToString(c.value), c.comma) << c.name;
    }
    SetDecimalSeparatorString(".");
}

}  // namespace
