// The driver: switching schedule, state names, the interval cache, the
// parameter test, the chain of a period with its failure paths, and the
// steady-state search.
#include "engine_support.h"

#include <cmath>
#include <limits>
#include <vector>

namespace enginetest {
namespace {

TEST_F(EngineTest, NextSwitchActionSchedule)
{
    S::Ton = 3e-6L;
    S::Toff = 50e-9L;
    const Extended t1 = S::Ton;             // Q1 opens
    const Extended t2 = t1 + S::Toff;       // Q2 closes
    const Extended t3 = t2 + S::Ton;        // Q2 opens
    const Extended t4 = t3 + S::Toff;       // period end: Q1 closes
    struct Case {
        const char* name;
        Extended T0;
        TSwitchAction action;
        Extended TNext;
    };
    const Case cases[] = {
        {"before the period", -1, saQ1Close, 0},
        {"at 0, not strictly before it", 0, saQ1Open, t1},
        {"inside Q1's on-time", 1e-6L, saQ1Open, t1},
        {"at Ton", t1, saQ2Close, t2},
        {"inside the first dead time", t1 + 1e-9L, saQ2Close, t2},
        {"at Ton + Toff", t2, saQ2Open, t3},
        {"inside the second dead time", t3 + 1e-9L, saQ1Close, t4},
        {"at the period end", t4, saQ1Open, t4 + S::Ton},
    };
    for (const Case& c : cases) {
        Extended next = -5;
        EXPECT_EQ(S::NextSwitchAction(next, c.T0), c.action) << c.name;
        EXPECT_EQ(next, c.TNext) << c.name;
    }
}

TEST_F(EngineTest, NextSwitchActionLogTexts)
{
    S::Ton = 3e-6L;
    S::Toff = 50e-9L;
    S::LogEnabled = true;
    Extended next = 0;
    S::NextSwitchAction(next, 0);
    S::NextSwitchAction(next, 3e-6L);
    S::NextSwitchAction(next, 3.05e-6L);
    S::NextSwitchAction(next, -1);
    const QStringList expected = {
        "   next switch action: Q1_open    t=3E-6",
        "   next switch action: Q2_close    t=3.05E-6",
        "   next switch action: Q2_open    t=6.05E-6",
        "   next switch action: Q1_close    t=0",
    };
    EXPECT_EQ(S::Log, expected);
}

TEST_F(EngineTest, StateNames)
{
    struct Case {
        TSwitchState key;
        const char* name;
    };
    const Case cases[] = {
        {Key(smOff, smOff, false), "0"},        {Key(smOff, smOff, true), "0_D"},
        {Key(smClosed, smOff, false), "Qc1"},   {Key(smClosed, smOff, true), "Qc1_D"},
        {Key(smDiode, smOff, false), "Qd1"},    {Key(smDiode, smOff, true), "Qd1_D"},
        {Key(smOff, smClosed, false), "Qc2"},   {Key(smOff, smClosed, true), "Qc2_D"},
        {Key(smOff, smDiode, false), "Qd2"},    {Key(smOff, smDiode, true), "Qd2_D"},
        {Key(smClosed, smClosed, false), "i"},  {Key(smClosed, smDiode, true), "i"},
        {Key(smDiode, smDiode, true), "i"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S::StateName(c.key).toStdString(), c.name);
}

TEST_F(EngineTest, EnsureStateReusesReplacesAndRefuses)
{
    ASSERT_TRUE(S::EnsureState(0, Key(smClosed, smOff, true)));
    ASSERT_EQ(S::States.size(), 1u);
    TSRCValues* const first = S::States[0].get();
    EXPECT_NE(dynamic_cast<TDShort*>(first), nullptr);
    EXPECT_EQ(first->State, Key(smClosed, smOff, true));
    EXPECT_EQ(first->NextState, Key(smClosed, smClosed, false));
    EXPECT_EQ(first->TEnd, 0);

    // Same key: the very same object stays.
    EXPECT_TRUE(S::EnsureState(0, Key(smClosed, smOff, true)));
    EXPECT_EQ(S::States[0].get(), first);

    // Other key: replaced by an object of the class the rectifier flag picks.
    EXPECT_TRUE(S::EnsureState(0, Key(smClosed, smOff, false)));
    EXPECT_NE(dynamic_cast<TDOpen*>(S::States[0].get()), nullptr);

    // The next position grows the list.
    EXPECT_TRUE(S::EnsureState(1, Key(smOff, smOff, true)));
    EXPECT_EQ(S::States.size(), 2u);

    // Both switches on: refused, the old object is gone, the entry stays empty.
    EXPECT_FALSE(S::EnsureState(1, Key(smClosed, smClosed, false)));
    EXPECT_EQ(S::States.size(), 2u);
    EXPECT_EQ(S::States[1], nullptr);
    EXPECT_FALSE(S::EnsureState(2, Key(smDiode, smClosed, true)));
    EXPECT_EQ(S::States.size(), 3u);
    EXPECT_EQ(S::States[2], nullptr);

    S::LogEnabled = true;
    S::AddLog("line");
    S::ClearStates();
    EXPECT_TRUE(S::States.empty());
    EXPECT_TRUE(S::Log.isEmpty());
}

TEST_F(EngineTest, SwitchingStresses)
{
    SetDefaultPoint(1000);
    S::IhStart = -0.7L;
    S::I2Start = 0.2L;

    // The first interval of a run is a turn-on of Q1 at v_mid = Vin.
    TDOpen first(Key(smClosed, smOff, false));
    first.Calculate(nullptr);
    EXPECT_EQ(S::VOnMax, 0);
    EXPECT_EQ(S::IOnMax, std::fabs(-0.7L + 0.2L));
    EXPECT_EQ(S::IOffMax, 0);

    // Q1 closed -> both off: a turn-off at the current taken over.
    const auto fromQ1 = std::make_unique<TStub>(Key(smClosed, smOff, false), 0, Key(smOff, smOff, false));
    fromQ1->TEnd = 3e-6L;
    fromQ1->ih = 0.9L;
    TDOpen off(Key(smOff, smOff, false));
    off.Calculate(fromQ1.get());
    EXPECT_EQ(S::IOffMax, 0.9L);

    // Both off with v_mid = 100 V -> Q2 closed: a turn-on at 100 V, measured
    // before Q2 clamps the midpoint.
    const auto floating = EndValues(3.05e-6L, 0.6L, 0, 150, 100, 1);
    TDOpen q2(Key(smOff, smClosed, false));
    q2.Calculate(floating.get());
    EXPECT_EQ(S::VOnMax, 100);
    EXPECT_EQ(S::IOnMax, 0.6L);
    EXPECT_EQ(q2.Vq2_0, 0);

    // Smaller values leave the maxima.
    const auto smaller = EndValues(3.05e-6L, 0.1L, 0, 150, 20, 1);
    TDOpen again(Key(smOff, smClosed, false));
    again.Calculate(smaller.get());
    EXPECT_EQ(S::VOnMax, 100);
    EXPECT_EQ(S::IOnMax, 0.6L);

    // A run starts the maxima from zero.
    ASSERT_TRUE(S::RunPeriod());
    EXPECT_LT(S::IOffMax, 0.9L);
}

struct BadParam {
    const char* name;
    Extended* param;
    Extended value;
};

TEST_F(EngineTest, InvalidParameterResetsTheSet)
{
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const BadParam cases[] = {
        {"Vin marker", &S::Vin, NaNValue()},     {"Vin negative", &S::Vin, -1},
        {"Vin NaN", &S::Vin, nan},               {"Vin inf", &S::Vin, inf},
        {"Vout negative", &S::Vout, -0.5L},      {"Vout marker", &S::Vout, NaNValue()},
        {"Vout inf", &S::Vout, inf},             {"VcresStart marker", &S::VcresStart, NaNValue()},
        {"VcresStart -inf", &S::VcresStart, -inf}, {"IhStart marker", &S::IhStart, NaNValue()},
        {"IhStart NaN", &S::IhStart, -nan},      {"Cq1 zero", &S::Cq1, 0},
        {"Cq2 negative", &S::Cq2, -40e-12L},     {"Cres marker", &S::Cres, NaNValue()},
        {"Ls1 inf", &S::Ls1, inf},               {"Ls2 zero", &S::Ls2, 0},
        {"Lh NaN", &S::Lh, nan},                 {"R2 zero", &S::R2, 0},
        {"R2 negative", &S::R2, -2},             {"Ton zero", &S::Ton, 0},
        {"Toff negative", &S::Toff, -50e-9L},    {"Toff marker", &S::Toff, NaNValue()},
    };
    for (const BadParam& c : cases) {
        SCOPED_TRACE(c.name);
        S::ClearStates();
        SetDefaultPoint(180);
        S::Ratio = 10;
        S::LogEnabled = true;
        *c.param = c.value;
        const bool ok = S::RunPeriod();

        EXPECT_TRUE(ok);
        EXPECT_TRUE(S::ParamsInvalid);
        EXPECT_EQ(S::Log.count("initial values"), 1);
        EXPECT_EQ(S::Vin, 0);
        EXPECT_EQ(S::Vout, 0);
        EXPECT_EQ(S::VcresStart, 0);
        for (const Extended v : {S::Cq1, S::Cq2, S::Cres, S::Ls1, S::Lh, S::Ls2, S::R2})
            EXPECT_EQ(v, 1.0L);
        EXPECT_EQ(S::Ton, 0.1L);
        EXPECT_EQ(S::Toff, 0.1L);
        EXPECT_EQ(S::Ratio, 10);
        // The run went on with the defaults, up to their period end of 0.4 s.
        ASSERT_FALSE(S::States.empty());
        EXPECT_EQ(S::States.back()->TEnd, 0.1L + 0.1L + 0.1L + 0.1L);
    }
}

TEST_F(EngineTest, BoundaryParametersAreAccepted)
{
    const BadParam cases[] = {
        {"Vin zero", &S::Vin, 0},
        {"Vout zero", &S::Vout, 0},
        {"IhStart negative", &S::IhStart, -3},
        {"VcresStart negative", &S::VcresStart, -400},
        {"Cq1 tiny", &S::Cq1, 1e-30L},
    };
    for (const BadParam& c : cases) {
        SCOPED_TRACE(c.name);
        S::ClearStates();
        SetDefaultPoint(180);
        *c.param = c.value;
        S::RunPeriod();
        EXPECT_FALSE(S::ParamsInvalid);
        EXPECT_EQ(*c.param, c.value);
    }
}

// Fills the cache with scripted intervals that the run will reuse.
void Script(const std::vector<std::pair<Extended, TSwitchState>>& chain, TSwitchState firstKey)
{
    TSwitchState key = firstKey;
    for (const auto& [length, next] : chain) {
        S::States.push_back(std::make_unique<TStub>(key, length, next));
        key = next;
    }
}

// Q1 closed for 4 us hands over to Q1's diode with a current that does not
// return to zero; when Q2's on-time ends that state has no follower.
TEST_F(EngineTest, RunWithoutFollowerEndsWithText)
{
    SetDefaultPoint(1000);
    Script({{4e-6L, Key(smDiode, smOff, false)}}, Key(smClosed, smOff, false));
    auto& stub = static_cast<TStub&>(*S::States[0]);
    stub.ih = -0.5L;
    stub.vcres = 500;
    stub.vmid = S::Vin;
    stub.vlh = 1;

    const Extended ihBefore = S::IhStart;
    const Extended vcBefore = S::VcresStart;
    EXPECT_FALSE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText, "A state (Qd1, @Vcres_0 = 500) has no follower (nextState = none)");
    ASSERT_EQ(S::States.size(), 2u);  // ends with the interval that had none
    EXPECT_NE(dynamic_cast<TDOpen*>(S::States[1].get()), nullptr);

    // The search stops at the failed run and keeps the start values.
    const int before = CountPeriods();
    S::LogEnabled = true;
    S::FindSteadyState(1e-6L, -1);
    EXPECT_EQ(CountPeriods() - before, 1);
    EXPECT_EQ(S::IhStart, ihBefore);
    EXPECT_EQ(S::VcresStart, vcBefore);
    EXPECT_EQ(S::ErrorText, "A state (Qd1, @Vcres_0 = 500) has no follower (nextState = none)");
}

TEST_F(EngineTest, ZeroDurationLoopCounting)
{
    const TSwitchState q1 = Key(smClosed, smOff, false);
    const TSwitchState d1 = Key(smDiode, smOff, false);
    struct Case {
        const char* name;
        Extended firstLength;
        int zeroLengths;    // zero-length intervals after the first
        bool fails;
        std::size_t kept;   // intervals left in the cache
    };
    const Case cases[] = {
        // Position 1 is compared with time 0, not with the first interval's end.
        {"first has length, five zero after it pass", 1e-6L, 5, false, 7},
        {"first has length, six zero after it fail", 1e-6L, 6, true, 6},
        {"first zero, four zero after it pass", 0, 4, false, 6},
        {"first zero, five zero after it fail", 0, 5, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S::ClearStates();
        SetDefaultPoint(1000);
        std::vector<std::pair<Extended, TSwitchState>> chain{{c.firstLength, d1}};
        for (int k = 0; k < c.zeroLengths; ++k)
            chain.push_back({0, d1});
        chain.push_back({1.0L, d1});  // reaches beyond the period end
        Script(chain, q1);

        EXPECT_EQ(S::RunPeriod(), !c.fails);
        EXPECT_EQ(S::ErrorText, c.fails ? "Zero Duration Loop detected!" : "");
        EXPECT_EQ(S::States.size(), c.kept);
    }
}

TEST_F(EngineTest, TooManyStatesKeepsTheRunSuccessful)
{
    SetDefaultPoint(1000);
    const TSwitchState q1 = Key(smClosed, smOff, false);
    Script(std::vector<std::pair<Extended, TSwitchState>>(120, {1e-9L, q1}), q1);
    EXPECT_TRUE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText, "Too many states!");
    EXPECT_EQ(S::States.size(), 101u);
    EXPECT_LT(S::States.back()->TEnd, PeriodOfDefaultPoint());
}

TEST_F(EngineTest, FixedVoltageModeRunsThirtyOnePeriods)
{
    SetDefaultPoint(0);
    S::LogEnabled = true;
    std::vector<QString> shown;
    S::ShowMessage = [&shown](const QString& m) { shown.push_back(m); };

    EXPECT_EQ(S::FindSteadyState(-1, 180), 190);  // the untouched first estimate Vin/2
    EXPECT_EQ(CountPeriods(), 31);
    EXPECT_EQ(S::Vout, 180);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(S::Log.first(), "goto steady state");

    // Each period starts where the previous one ended, lowered by the mean
    // magnetising current.
    const TSRCValues& last = *S::States.back();
    EXPECT_EQ(S::I2Start, last.I2(last.Duration()));
    EXPECT_EQ(S::VcresStart, last.VCres(last.Duration()));
    EXPECT_EQ(S::IhStart, last.Ih(last.Duration()) - S::QRes / ((S::Toff + S::Ton) * 2.0L));
}

TEST_F(EngineTest, ChargeTargetWithFixedVoltageIsNotImplemented)
{
    SetDefaultPoint(0);
    S::LogEnabled = true;
    std::vector<QString> shown;
    S::ShowMessage = [&shown](const QString& m) { shown.push_back(m); };

    S::FindSteadyState(1e-6L, 180);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Not Implemented");
    EXPECT_EQ(CountPeriods(), 31);  // then the fixed-voltage mode
    EXPECT_EQ(S::Vout, 180);
}

// Without any excitation (Vin = 0, all start values 0) no period carries
// output charge; the search gives up after 2 * 80 + 1 such periods.
TEST_F(EngineTest, SearchWithoutOutputChargeGivesUp)
{
    SetDefaultPoint(0);
    S::Vin = 0;
    S::VcresStart = 0;
    S::LogEnabled = true;
    const Extended v = S::FindSteadyState(1e-6L, -1);
    EXPECT_EQ(S::ErrorText, "Cannot find stationary state!");
    EXPECT_EQ(CountPeriods(), 161);
    EXPECT_EQ(v, 0);
}

// A charge target that no period reaches drives the estimate down by
// Vin/4, then 0.8 times that, and so on, until it is negative.
TEST_F(EngineTest, SearchStopsAtNegativeEstimate)
{
    SetDefaultPoint(0);
    S::LogEnabled = true;
    const Extended v = S::FindSteadyState(1.0L, -1);
    const Extended expected = 190 - 95 - 95 * 0.8L - 95 * 0.8L * 0.8L;
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(expected), 1e-12);
    EXPECT_EQ(CountPeriods(), 3);
    EXPECT_EQ(S::ErrorText, "");
}

// With the loss sweep's first target (no output current) a period that
// carries output charge raises the estimate by Vin/4.
TEST_F(EngineTest, SearchWithZeroTargetRaisesTheEstimate)
{
    SetDefaultPoint(0);
    S::LogEnabled = true;
    S::FindSteadyState(0, -1);
    QStringList periods;
    for (const QString& line : S::Log)
        if (line.startsWith(" period"))
            periods.append(line);
    ASSERT_GE(periods.size(), 2);
    EXPECT_EQ(periods[0], " period   Vin=380   Vout=190");
    EXPECT_EQ(periods[1], " period   Vin=380   Vout=285");
}

TEST_F(EngineTest, LogIsRecordedOnlyWhenEnabled)
{
    SetDefaultPoint(180);
    S::LogEnabled = false;
    ASSERT_TRUE(S::RunPeriod());
    EXPECT_TRUE(S::Log.isEmpty());

    S::LogEnabled = true;
    ASSERT_TRUE(S::RunPeriod());
    ASSERT_FALSE(S::Log.isEmpty());
    EXPECT_EQ(S::Log.first(), " period   Vin=380   Vout=180");
    EXPECT_EQ(S::Log[1], "  state=Qc1 from t=0   Vcres,0=190   Vq2,0=380   Ih,0=0   I2,0=0");

    S::EngineInit();
    EXPECT_TRUE(S::Log.isEmpty());
    EXPECT_FALSE(S::LogEnabled);
    EXPECT_TRUE(S::ParamsInvalid);
    EXPECT_EQ(S::ErrorText, "");
}

TEST(SwitchState, InitAndEquality)
{
    TSwitchState s;
    s.Init(true);
    EXPECT_EQ(s.Q1, smClosed);
    EXPECT_EQ(s.Q2, smClosed);
    EXPECT_FALSE(s.Rectifier);
    TSwitchState o;
    o.Init(false);
    EXPECT_EQ(o.Q1, smOff);
    EXPECT_NE(s, o);
    o.Init(true);
    EXPECT_EQ(s, o);
}

}  // namespace
}  // namespace enginetest
