// The engine's shortcuts must not change its results: the fast sine/cosine
// against the library's, and the crossing search with its window skipping
// against the plain four-window search.
#include "engine_support.h"
#include "fasttrig.h"
#include "windowbound.h"

#include <cmath>
#include <numbers>
#include <random>

namespace enginetest {
namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

TEST(SinCos, AgreesWithTheLibrary)
{
    // A few units in the last place of values of magnitude <= 1.
    const Extended tol = 1e-18L;
    std::vector<Extended> xs = {0,          1e-30L,       kPi / 4,      kPi / 4 * 1.0000001L,
                                kPi / 2,    -kPi / 2,     kPi,          3 * kPi / 2,
                                2 * kPi,    100 * kPi,    12345.678L,   -98765.4321L,
                                0x1p19L - 1, 0x1p19L,     1e7L,         -1e12L};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-3e5, 3e5);
    for (int i = 0; i < 2000; ++i)
        xs.push_back(static_cast<Extended>(wide(rng)));
    for (const Extended x : xs) {
        Extended s, c;
        SinCos(x, s, c);
        EXPECT_NEAR(static_cast<double>((s - std::sin(x)) / tol), 0.0, 1.0) << static_cast<double>(x);
        EXPECT_NEAR(static_cast<double>((c - std::cos(x)) / tol), 0.0, 1.0) << static_cast<double>(x);
    }
}

// The sine alone is the sine of the pair, bit for bit, on both the reduced
// and the library's paths.
TEST(Sine, IsTheSineOfSinCos)
{
    std::vector<Extended> xs = {0,        -0.0L,       1e-30L,      kPi / 4,     -kPi / 4,
                                kPi / 2,  kPi,         -3 * kPi / 2, 12345.678L, 0x1p19L - 1,
                                0x1p19L,  1e7L,        -1e12L};
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> wide(-3e5, 3e5);
    std::uniform_real_distribution<double> narrow(-8, 8);
    for (int i = 0; i < 3000; ++i)
        xs.push_back(static_cast<Extended>(i % 2 ? wide(rng) : narrow(rng)));
    for (const Extended x : xs) {
        Extended s, c;
        SinCos(x, s, c);
        const Extended alone = Sine(x);
        ASSERT_TRUE(SameBits(alone, s)) << static_cast<double>(x);
    }
}

TEST(RoundToInteger, NearestWithTiesToEven)
{
    struct Case {
        Extended y;
        std::int64_t k;
    };
    const Case cases[] = {{0, 0},       {0.4L, 0},       {-0.4L, 0},     {0.6L, 1},
                          {-0.6L, -1},  {2.5L, 2},       {3.5L, 4},      {-2.5L, -2},
                          {-3.5L, -4},  {1e6L + 0.6L, 1000001}, {-123456789.49L, -123456789},
                          {0x1p61L, std::int64_t{1} << 61}};
    for (const Case& c : cases) {
        std::int64_t k = 99;
        EXPECT_EQ(RoundToInteger(c.y, k), static_cast<Extended>(c.k)) << static_cast<double>(c.y);
        EXPECT_EQ(k, c.k) << static_cast<double>(c.y);
    }
}

// The plain search: the start-value test, then FindRoot in each of the four
// quarter-period windows.
template <class Interval, class Coef>
Extended PlainCrossing(const Interval& owner, const Coef& K, bool Rising, Extended Level,
                       Extended f0, Extended Omega)
{
    const Extended tol = S::Vin / 10000;
    if ((Rising && f0 > Level + tol) || (!Rising && f0 < Level - tol))
        return 0;
    const typename Interval::TApproxFkt f(K, owner);
    const typename Interval::TApproxFkt df(owner.Derivative(K), owner);
    const Extended quarter = kPi / (2 * Omega);
    for (int i = 0; i < 4; ++i) {
        Extended t = i * quarter + 1e-20L;
        if (FindRoot(f, df, t, Level, i * quarter, (i + 1) * quarter, Rising ? 1 : -1))
            return t;
    }
    return Interval::kNoCrossing;
}

// Random waves of both interval kinds and levels across (and beyond) their
// range: the skipping search returns bit for bit what the plain one returns,
// and with a horizon it differs only where the plain crossing is beyond it.
TEST_F(EngineTest, CrossingSearchSkipsOnlyHopelessWindows)
{
    SetDefaultPoint(180);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coef(-3, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    int found = 0;
    int compared = 0;

    const auto check = [&](Extended plain, Extended skipping, Extended horizonResult,
                           Extended horizon) {
        ++compared;
        found += plain != TDShort::kNoCrossing && plain != 0;
        EXPECT_EQ(skipping, plain);
        if (plain < horizon)
            EXPECT_EQ(horizonResult, plain);
        else
            EXPECT_TRUE(horizonResult >= horizon);
    };

    for (const TSwitchState key : {Key(smClosed, smOff, true), Key(smOff, smOff, true)}) {
        TDShort d(key);
        d.Calculate(nullptr);
        const Extended period = 2 * kPi / d.Omega;
        for (int i = 0; i < 400; ++i) {
            const TDShort::TExpSinCos K{coef(rng), coef(rng), coef(rng)};
            const Extended level = 4 * (unit(rng) - 0.5) * 3;
            const bool rising = (i & 1) != 0;
            const Extended horizon = unit(rng) * period;
            check(PlainCrossing(d, K, rising, level, K.E + K.C, d.Omega),
                  d.FindCrossing(K, rising, level), d.FindCrossing(K, rising, level, horizon),
                  horizon);
        }
    }

    TDOpen o(Key(smOff, smOff, false));
    const auto prev = EndValues(3e-6L, 0.5L, 0, 150, 300, 1);
    o.Calculate(prev.get());
    const Extended period = 2 * kPi / o.Omega;
    for (int i = 0; i < 400; ++i) {
        const TDOpen::TSinCos K{coef(rng), coef(rng)};
        const Extended level = 4 * (unit(rng) - 0.5) * 3;
        const bool rising = (i & 1) != 0;
        const Extended horizon = unit(rng) * period;
        Extended plain = PlainCrossing(o, K, rising, level, K.C, o.Omega);
        if (plain != 0 && std::fabs(level) > std::hypot(K.S, K.C))
            plain = TDOpen::kNoCrossing;  // the open interval's amplitude test
        check(plain, o.FindCrossing(K, rising, level), o.FindCrossing(K, rising, level, horizon),
              horizon);
    }
    EXPECT_EQ(compared, 1200);
    EXPECT_GT(found, 100);  // the comparison covered many real crossings
}

// One bound asked about many windows, in any order and more ends than it
// keeps, answers as a new bound asked once.
TEST(WindowBound, AnswersDoNotDependOnEarlierQuestions)
{
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> coef(-2, 2);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> window(0, 7);
    for (int wave = 0; wave < 200; ++wave) {
        const TDampedWave w{wave % 3 ? coef(rng) : 0, coef(rng), coef(rng), -3e3L * unit(rng),
                            wave % 5 ? -1e5L * unit(rng) : 0, 1e6L * (0.1L + unit(rng))};
        const Extended quarter = kPi / (2 * w.Omega);
        const TWindowBound shared(w);
        for (int q = 0; q < 40; ++q) {
            const int i = window(rng);
            const Extended lo = i * quarter;
            const Extended hi = (i + 1 + q % 2) * quarter;
            const Extended level = 4 * (unit(rng) - 0.5);
            ASSERT_EQ(shared.OutOfReach(level, lo, hi), TWindowBound(w).OutOfReach(level, lo, hi))
                << wave << " " << q;
        }
    }
}

// Direct check of the bound: wherever it says "out of reach", no sampled
// value of the window comes within the root finder's acceptance residual.
TEST(WindowBound, NeverHidesAReachableLevel)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> coef(-2, 2);
    std::uniform_real_distribution<double> unit(0, 1);
    int skipped = 0;
    for (int i = 0; i < 3000; ++i) {
        const TDampedWave w{coef(rng), coef(rng), coef(rng), -3e3L * unit(rng), -1e5L * unit(rng),
                            1e6L * (0.1L + unit(rng))};
        const Extended quarter = kPi / (2 * w.Omega);
        const Extended lo = quarter * (i % 4);
        const Extended hi = lo + quarter;
        const Extended level = 6 * (unit(rng) - 0.5);
        if (!TWindowBound(w).OutOfReach(level, lo, hi))
            continue;
        ++skipped;
        for (int k = 0; k <= 200; ++k) {
            const Extended t = lo + (hi - lo) * k / 200;
            const Extended f = w.E * std::exp(w.Alpha * t) +
                               std::exp(w.Sigma * t) *
                                   (w.S * std::sin(w.Omega * t) + w.C * std::cos(w.Omega * t));
            ASSERT_GT(std::fabs(f - level), 1e-10L) << i << " " << k;
        }
    }
    EXPECT_GT(skipped, 300);
}

// Recalculates `reused` (last evaluated at its old end) after a parameter
// change and compares it with a fresh object: waveforms at the end and the
// charge the calculation added must agree exactly.
template <class Interval>
void ExpectSameAsFresh(Interval& reused, TSwitchState key, const TSRCValues* prev)
{
    S::QRes = S::QOut = 0;
    reused.Calculate(prev);
    const Extended qres = S::QRes, qout = S::QOut;
    const Extended d = reused.Duration();
    S::QRes = S::QOut = 0;
    Interval fresh(key);
    fresh.Calculate(prev);
    ASSERT_EQ(fresh.Duration(), d);
    EXPECT_EQ(S::QRes, qres);
    EXPECT_EQ(S::QOut, qout);
    EXPECT_EQ(reused.Ih(d), fresh.Ih(d));
    EXPECT_EQ(reused.I2(d), fresh.I2(d));
    EXPECT_EQ(reused.VCres(d), fresh.VCres(d));
}

// Intervals that end at the scheduled instant without evaluating anything
// before their end (every crossing excluded up front): in a recomputation
// after a parameter change the first instant evaluated is the old end again.
TEST_F(EngineTest, RecalculatedIntervalDoesNotReuseOldModeValues)
{
    SetDefaultPoint(1000);  // v_Lh never reaches Vout: no rectifier onset
    const auto q2Start = EndValues(S::Ton + S::Toff, 0.5L, 0, 150, 0, 1);
    const TSwitchState q2 = Key(smOff, smClosed, false);
    TDOpen open(q2);
    open.Calculate(q2Start.get());
    ASSERT_EQ(open.TEnd, S::Ton + S::Toff + S::Ton);
    S::Lh = 300e-6L;
    ExpectSameAsFresh(open, q2, q2Start.get());

    // A secondary current far from zero in a loop without drive: i_2* stays
    // near 1000 A over the whole search window.
    SetDefaultPoint(180);
    const Extended i2 = 1000;
    const Extended vcres = S::Vin - S::R2 * i2 - S::Vout;
    const auto q1Start = EndValues(S::Ton - 1e-9L, 0, i2, vcres, S::Vin, 1);
    const TSwitchState q1 = Key(smClosed, smOff, true);
    TDShort conducting(q1);
    conducting.Calculate(q1Start.get());
    ASSERT_EQ(conducting.TEnd, S::Ton);
    S::Ls2 = 8e-6L;
    ExpectSameAsFresh(conducting, q1, q1Start.get());
}

// The cached mode values belong to one solution: a cached object that is
// recalculated with other parameters gives the new waveforms at once.
TEST_F(EngineTest, RecalculatedIntervalForgetsOldModeValues)
{
    SetDefaultPoint(180);
    TDShort d(Key(smClosed, smOff, true));
    d.Calculate(nullptr);
    const Extended t = 1e-6L;
    const Extended before = d.I2(t);

    S::Ls2 = 8e-6L;
    d.Calculate(nullptr);
    TDShort fresh(Key(smClosed, smOff, true));
    fresh.Calculate(nullptr);
    EXPECT_NE(d.I2(t), before);
    EXPECT_EQ(d.I2(t), fresh.I2(t));
    EXPECT_EQ(d.VCres(t), fresh.VCres(t));

    // Only the resonant capacitor changes: the cubic's two leading
    // coefficients differ, its two others stay.
    S::Cres = 150e-9L;
    d.Calculate(nullptr);
    TDShort freshCres(Key(smClosed, smOff, true));
    freshCres.Calculate(nullptr);
    EXPECT_EQ(d.Omega, freshCres.Omega);
    EXPECT_EQ(d.I2(t), freshCres.I2(t));

    // A failed solution (unusable start current, valid roots) leaves nothing
    // behind for the next calculation with the same parameters.
    S::I2Start = NaNValue();
    d.Calculate(nullptr);
    ASSERT_FALSE(S::CalcFailure.isEmpty());
    S::I2Start = 0.25L;
    d.Calculate(nullptr);
    TDShort freshStart(Key(smClosed, smOff, true));
    freshStart.Calculate(nullptr);
    EXPECT_EQ(d.Alpha, freshStart.Alpha);
    EXPECT_EQ(d.I2(t), freshStart.I2(t));

    TDOpen o(Key(smClosed, smOff, false));
    o.Calculate(nullptr);
    const Extended openBefore = o.Ih(t);
    S::Lh = 300e-6L;
    o.Calculate(nullptr);
    TDOpen freshOpen(Key(smClosed, smOff, false));
    freshOpen.Calculate(nullptr);
    EXPECT_NE(o.Ih(t), openBefore);
    EXPECT_EQ(o.Ih(t), freshOpen.Ih(t));
}

}  // namespace
}  // namespace enginetest
