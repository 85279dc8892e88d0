// The driver: switching schedule, state names, the interval cache, the
// parameter test, the chain of a period with its failure paths, and the
// steady-state search.
#include "engine_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace enginetest {
namespace {

TEST_F(EngineTest, NextSwitchActionSchedule)
{
    sim.Params.Ton = 3e-6L;
    sim.Params.Toff = 50e-9L;
    const Extended t1 = sim.Params.Ton;             // Q1 opens
    const Extended t2 = t1 + sim.Params.Toff;       // Q2 closes
    const Extended t3 = t2 + sim.Params.Ton;        // Q2 opens
    const Extended t4 = t3 + sim.Params.Toff;       // period end: Q1 closes
    struct Case {
        const char* name;
        Extended T0;
        TSwitchAction action;
        Extended TNext;
    };
    const Case cases[] = {
        {"before the period", -1, TSwitchAction::Q1Close, 0},
        {"at 0, not strictly before it", 0, TSwitchAction::Q1Open, t1},
        {"inside Q1's on-time", 1e-6L, TSwitchAction::Q1Open, t1},
        {"at Ton", t1, TSwitchAction::Q2Close, t2},
        {"inside the first dead time", t1 + 1e-9L, TSwitchAction::Q2Close, t2},
        {"at Ton + Toff", t2, TSwitchAction::Q2Open, t3},
        {"inside the second dead time", t3 + 1e-9L, TSwitchAction::Q1Close, t4},
        {"at the period end", t4, TSwitchAction::Q1Open, t4 + sim.Params.Ton},
    };
    for (const Case& c : cases) {
        Extended next = -5;
        EXPECT_EQ(NextSwitchAction(sim.Params, next, c.T0, nullptr), c.action) << c.name;
        EXPECT_EQ(next, c.TNext) << c.name;
    }
}

TEST_F(EngineTest, NextSwitchActionLogTexts)
{
    sim.Params.Ton = 3e-6L;
    sim.Params.Toff = 50e-9L;
    Extended next = 0;
    NextSwitchAction(sim.Params, next, 0, &sim.Log);
    NextSwitchAction(sim.Params, next, 3e-6L, &sim.Log);
    NextSwitchAction(sim.Params, next, 3.05e-6L, &sim.Log);
    NextSwitchAction(sim.Params, next, -1, &sim.Log);
    const std::vector<std::string> expected = {
        "   next switch action: Q1_open    t=3E-6",
        "   next switch action: Q2_close    t=3.05E-6",
        "   next switch action: Q2_open    t=6.05E-6",
        "   next switch action: Q1_close    t=0",
    };
    EXPECT_EQ(sim.Log, expected);
}

TEST_F(EngineTest, StateNames)
{
    struct Case {
        TSwitchState key;
        const char* name;
    };
    const Case cases[] = {
        {Key(Off, Off, false), "0"},        {Key(Off, Off, true), "0_D"},
        {Key(Closed, Off, false), "Qc1"},   {Key(Closed, Off, true), "Qc1_D"},
        {Key(Diode, Off, false), "Qd1"},    {Key(Diode, Off, true), "Qd1_D"},
        {Key(Off, Closed, false), "Qc2"},   {Key(Off, Closed, true), "Qc2_D"},
        {Key(Off, Diode, false), "Qd2"},    {Key(Off, Diode, true), "Qd2_D"},
        {Key(Closed, Closed, false), "i"},  {Key(Closed, Diode, true), "i"},
        {Key(Diode, Diode, true), "i"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim.StateName(c.key), c.name);
}

TEST_F(EngineTest, EnsureStateReusesReplacesAndRefuses)
{
    ASSERT_TRUE(sim.EnsureState(0, Key(Closed, Off, true)));
    ASSERT_EQ(sim.Shown.Intervals.size(), 1u);
    Interval* const first = sim.Shown.Intervals[0].get();
    EXPECT_NE(dynamic_cast<ConductingRectifierInterval*>(first), nullptr);
    EXPECT_EQ(first->State, Key(Closed, Off, true));
    EXPECT_EQ(first->NextState, Key(Closed, Closed, false));
    EXPECT_EQ(first->TEnd, 0);

    // Same key: the very same object stays.
    EXPECT_TRUE(sim.EnsureState(0, Key(Closed, Off, true)));
    EXPECT_EQ(sim.Shown.Intervals[0].get(), first);

    // Other key: replaced by an object of the class the rectifier flag picks.
    EXPECT_TRUE(sim.EnsureState(0, Key(Closed, Off, false)));
    EXPECT_NE(dynamic_cast<OpenRectifierInterval*>(sim.Shown.Intervals[0].get()), nullptr);

    // The next position grows the list.
    EXPECT_TRUE(sim.EnsureState(1, Key(Off, Off, true)));
    EXPECT_EQ(sim.Shown.Intervals.size(), 2u);

    // Both switches on: refused, the old object is gone, the entry stays empty.
    EXPECT_FALSE(sim.EnsureState(1, Key(Closed, Closed, false)));
    EXPECT_EQ(sim.Shown.Intervals.size(), 2u);
    EXPECT_EQ(sim.Shown.Intervals[1], nullptr);
    EXPECT_FALSE(sim.EnsureState(2, Key(Diode, Closed, true)));
    EXPECT_EQ(sim.Shown.Intervals.size(), 3u);
    EXPECT_EQ(sim.Shown.Intervals[2], nullptr);

    sim.LogEnabled = true;
    sim.AddLog("line");
    sim.ClearStates();
    EXPECT_TRUE(sim.Shown.Intervals.empty());
    EXPECT_TRUE(sim.Log.empty());
}

TEST_F(EngineTest, SwitchingStresses)
{
    SetDefaultPoint(sim, 1000);
    sim.Start.Ih = -0.7L;
    sim.Start.I2 = 0.2L;

    // The first interval of a run is a turn-on of Q1 at v_mid = Vin.
    OpenRectifierInterval first(Key(Closed, Off, false));
    first.Calculate(nullptr, RunOf(sim));
    EXPECT_TRUE(first.TurnsOn);
    EXPECT_FALSE(first.TurnsOff);
    EXPECT_EQ(first.TurnOnVoltage, 0);
    EXPECT_EQ(first.SwitchCurrent, std::fabs(-0.7L + 0.2L));

    // Q1 closed -> both off: a turn-off at the current taken over.
    const auto fromQ1 = std::make_unique<TStub>(Key(Closed, Off, false), 0, Key(Off, Off, false));
    fromQ1->TEnd = 3e-6L;
    fromQ1->ih = 0.9L;
    OpenRectifierInterval off(Key(Off, Off, false));
    off.Calculate(fromQ1.get(), RunOf(sim));
    EXPECT_FALSE(off.TurnsOn);
    EXPECT_TRUE(off.TurnsOff);
    EXPECT_EQ(off.SwitchCurrent, 0.9L);

    // Both off with v_mid = 100 V -> Q2 closed: a turn-on at 100 V, measured
    // before Q2 clamps the midpoint.
    const auto floating = EndValues(3.05e-6L, 0.6L, 0, 150, 100, 1);
    OpenRectifierInterval q2(Key(Off, Closed, false));
    q2.Calculate(floating.get(), RunOf(sim));
    EXPECT_TRUE(q2.TurnsOn);
    EXPECT_EQ(q2.TurnOnVoltage, 100);
    EXPECT_EQ(q2.SwitchCurrent, 0.6L);
    EXPECT_EQ(q2.Vq2_0, 0);

    // A run's maxima are the largest of its intervals' stresses, from zero.
    ASSERT_TRUE(sim.RunPeriod());
    Extended vOn = 0, iOn = 0, iOff = 0;
    int turnOns = 0;
    for (const auto& i : sim.Shown.Intervals) {
        if (i->TurnsOn) {
            ++turnOns;
            vOn = std::max(vOn, i->TurnOnVoltage);
            iOn = std::max(iOn, i->SwitchCurrent);
        }
        if (i->TurnsOff)
            iOff = std::max(iOff, i->SwitchCurrent);
    }
    EXPECT_GE(turnOns, 2);
    EXPECT_EQ(sim.Shown.VOnMax, vOn);
    EXPECT_EQ(sim.Shown.IOnMax, iOn);
    EXPECT_EQ(sim.Shown.IOffMax, iOff);
    EXPECT_LT(sim.Shown.IOffMax, 0.9L);
}

struct BadParam {
    const char* name;
    Extended* param;
    Extended value;
};

// A set the circuit cannot run is refused with the field's name, not
// replaced by defaults: no interval, no figures, the set left as it was.
TEST_F(EngineTest, InvalidParameterIsRefusedWithItsName)
{
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    struct NamedBadParam {
        BadParam param;
        const char* field;
    };
    const NamedBadParam cases[] = {
        {{"Vin marker", &sim.Params.Vin, NaNValue()}, "Vin: "},     {{"Vin negative", &sim.Params.Vin, -1}, "Vin: "},
        {{"Vin NaN", &sim.Params.Vin, nan}, "Vin: "},               {{"Vin inf", &sim.Params.Vin, inf}, "Vin: "},
        {{"Vout negative", &sim.Params.Vout, -0.5L}, "Vout: "},     {{"Vout marker", &sim.Params.Vout, NaNValue()}, "Vout: "},
        {{"Vout inf", &sim.Params.Vout, inf}, "Vout: "},            {{"VcresStart marker", &sim.Start.Vcres, NaNValue()}, "start v_Cres: "},
        {{"VcresStart -inf", &sim.Start.Vcres, -inf}, "start v_Cres: "}, {{"IhStart marker", &sim.Start.Ih, NaNValue()}, "start i_h: "},
        {{"IhStart NaN", &sim.Start.Ih, -nan}, "start i_h: "},      {{"Cq1 NaN", &sim.Params.Cq1, nan}, "Cq1: "},
        {{"Cq2 negative", &sim.Params.Cq2, -40e-12L}, "Cq2: "},     {{"Cres marker", &sim.Params.Cres, NaNValue()}, "Cres: "},
        {{"Ls1 inf", &sim.Params.Ls1, inf}, "Ls1: "},               {{"Ls2 zero", &sim.Params.Ls2, 0}, "Ls2: "},
        {{"Lh NaN", &sim.Params.Lh, nan}, "Lh: "},                  {{"R2 NaN", &sim.Params.R2, nan}, "R2: "},
        {{"R2 negative", &sim.Params.R2, -2}, "R2: "},              {{"Ton zero", &sim.Params.Ton, 0}, "Ton: "},
        {{"Toff negative", &sim.Params.Toff, -50e-9L}, "Toff: "},   {{"Toff marker", &sim.Params.Toff, NaNValue()}, "Toff: "},
    };
    for (const NamedBadParam& c : cases) {
        SCOPED_TRACE(c.param.name);
        sim.ClearStates();
        SetDefaultPoint(sim, 180);
        ASSERT_TRUE(sim.RunPeriod());  // a period on show before
        sim.Params.Ratio = 10;
        *c.param.param = c.param.value;
        const CircuitParameters asked = sim.Params;
        const bool ok = sim.RunPeriod();

        EXPECT_FALSE(ok);
        EXPECT_TRUE(sim.ParamsInvalid);
        EXPECT_TRUE(sim.Shown.Refused);
        EXPECT_EQ(sim.ErrorText.rfind(c.field, 0), 0u) << sim.ErrorText;
        EXPECT_TRUE(sim.Shown.Intervals.empty());
        EXPECT_EQ(sim.Shown.QOut, 0);
        EXPECT_EQ(sim.Shown.VOnMax, 0);
        // The set is the caller's: nothing in it was replaced.
        const auto same = [](Extended a, Extended b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        const CircuitParameters& now = sim.Params;
        for (const auto field : {&CircuitParameters::Vin, &CircuitParameters::Vout, &CircuitParameters::Cq1,
                                 &CircuitParameters::Cq2, &CircuitParameters::Cres, &CircuitParameters::Ls1,
                                 &CircuitParameters::Lh, &CircuitParameters::Ls2, &CircuitParameters::R2,
                                 &CircuitParameters::Ton, &CircuitParameters::Toff, &CircuitParameters::Ratio})
            EXPECT_TRUE(same(now.*field, asked.*field));
        EXPECT_EQ(sim.Params.Ratio, 10);
    }
}

TEST_F(EngineTest, BoundaryParametersAreAccepted)
{
    const BadParam cases[] = {
        {"Vin zero", &sim.Params.Vin, 0},
        {"Vout zero", &sim.Params.Vout, 0},
        {"IhStart negative", &sim.Start.Ih, -3},
        {"VcresStart negative", &sim.Start.Vcres, -400},
        {"Cq1 tiny", &sim.Params.Cq1, 1e-30L},
        {"Cq1 zero (Cq2 alone)", &sim.Params.Cq1, 0},
        {"R2 zero (ideal transformer)", &sim.Params.R2, 0},
    };
    for (const BadParam& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearStates();
        SetDefaultPoint(sim, 180);
        *c.param = c.value;
        sim.RunPeriod();
        EXPECT_FALSE(sim.ParamsInvalid);
        EXPECT_EQ(*c.param, c.value);
    }
}

// Fills the cache with scripted intervals that the run will reuse.
void Script(Simulation& sim, const std::vector<std::pair<Extended, TSwitchState>>& chain, TSwitchState firstKey)
{
    TSwitchState key = firstKey;
    for (const auto& [length, next] : chain) {
        sim.Shown.Intervals.push_back(std::make_unique<TStub>(key, length, next));
        key = next;
    }
}

// Q1 closed for 4 us hands over to Q1's diode with a current that does not
// return to zero; when Q2's on-time ends that state has no follower.
TEST_F(EngineTest, RunWithoutFollowerEndsWithText)
{
    SetDefaultPoint(sim, 1000);
    Script(sim, {{4e-6L, Key(Diode, Off, false)}}, Key(Closed, Off, false));
    auto& stub = static_cast<TStub&>(*sim.Shown.Intervals[0]);
    stub.ih = -0.5L;
    stub.vcres = 500;
    stub.vmid = sim.Params.Vin;
    stub.vlh = 1;

    const Extended ihBefore = sim.Start.Ih;
    const Extended vcBefore = sim.Start.Vcres;
    EXPECT_FALSE(sim.RunPeriod());
    EXPECT_EQ(sim.ErrorText, "A state (Qd1, @Vcres_0 = 500) has no follower (nextState = none)");
    ASSERT_EQ(sim.Shown.Intervals.size(), 2u);  // ends with the interval that had none
    EXPECT_NE(dynamic_cast<OpenRectifierInterval*>(sim.Shown.Intervals[1].get()), nullptr);

    // The search stops at the failed run and keeps the start values.
    const int before = CountPeriods(sim);
    sim.LogEnabled = true;
    EXPECT_TRUE(IsNaNValue(sim.FindSteadyState(1e-6L, -1).Vout));
    EXPECT_EQ(CountPeriods(sim) - before, 1);
    EXPECT_EQ(sim.Start.Ih, ihBefore);
    EXPECT_EQ(sim.Start.Vcres, vcBefore);
    EXPECT_EQ(sim.ErrorText, "A state (Qd1, @Vcres_0 = 500) has no follower (nextState = none)");
}

TEST_F(EngineTest, ZeroDurationLoopCounting)
{
    const TSwitchState q1 = Key(Closed, Off, false);
    const TSwitchState d1 = Key(Diode, Off, false);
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
        sim.ClearStates();
        SetDefaultPoint(sim, 1000);
        std::vector<std::pair<Extended, TSwitchState>> chain{{c.firstLength, d1}};
        for (int k = 0; k < c.zeroLengths; ++k)
            chain.push_back({0, d1});
        chain.push_back({1.0L, d1});  // reaches beyond the period end
        Script(sim, chain, q1);

        EXPECT_EQ(sim.RunPeriod(), !c.fails);
        EXPECT_EQ(sim.ErrorText, c.fails ? "Zero Duration Loop detected!" : "");
        EXPECT_EQ(sim.Shown.Intervals.size(), c.kept);
    }
}

// The limit of intervals per run: four per half cycle of the tank's fastest
// oscillation over the period, at least 101 intervals, at most 1001.
TEST_F(EngineTest, TooManyStatesEndsTheRunWithItsError)
{
    struct Case {
        const char* name;
        Extended Cq;     // Cq1 = Cq2
        Extended Toff;
        std::size_t kept;
    };
    const Case cases[] = {
        // pi sqrt((Ls1 + Lh || Ls2) (Cres in series with 2 Cq)) = 88.665 ns
        // into the period 6.1 us: 68.8 half cycles, 4 * 69 + 1 intervals.
        {"default tank", 40e-12L, 50e-9L, 277},
        // 2 Cq = 20 nF: half cycles of 0.397 us, 15.4 in the period.
        {"slow tank: the least", 10e-9L, 50e-9L, 101},
        // 100 ms dead time: over a million half cycles.
        {"the bound", 40e-12L, 0.1L, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearStates();
        SetDefaultPoint(sim, 1000);
        sim.Params.Cq1 = sim.Params.Cq2 = c.Cq;
        sim.Params.Toff = c.Toff;
        const TSwitchState q1 = Key(Closed, Off, false);
        Script(sim, std::vector<std::pair<Extended, TSwitchState>>(c.kept + 20, {1e-9L, q1}), q1);
        EXPECT_FALSE(sim.RunPeriod());
        EXPECT_TRUE(sim.Shown.CutAtLimit);
        EXPECT_EQ(sim.ErrorText, "Too many states!");
        EXPECT_EQ(sim.Shown.Intervals.size(), c.kept);
        EXPECT_LT(sim.Shown.Intervals.back()->TEnd, 2 * (sim.Params.Ton + sim.Params.Toff));
    }
}

// The budget of intervals is spent only by a period's intervals beyond its
// 100th: a run of fewer leaves it whole, a longer one spends one per
// interval and ends with an error once it is spent; a negative budget is
// no bound.
TEST_F(EngineTest, IntervalBudgetBoundsOnlyLongPeriods)
{
    struct Case {
        const char* name;
        std::size_t scripted;  // 1 ns intervals that start the period
        long budget;
        bool spent;
    };
    const Case cases[] = {
        {"a short period spends nothing", 80, 0, false},
        {"a longer period spends its intervals beyond the 100th", 150, 1000, false},
        {"spent within the period", 150, 20, true},
        {"unbounded", 150, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearStates();
        SetDefaultPoint(sim, 1000);  // room for 277 intervals
        const TSwitchState q1 = Key(Closed, Off, false);
        Script(sim, std::vector<std::pair<Extended, TSwitchState>>(c.scripted, {1e-9L, q1}), q1);
        long budget = c.budget;
        const bool ran = sim.RunPeriod(budget >= 0 ? &budget : nullptr);
        if (c.spent) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(sim.ErrorText, "Interval budget spent!");
            EXPECT_EQ(budget, 0);
            EXPECT_EQ(sim.Shown.Intervals.size(), 100u + static_cast<std::size_t>(c.budget));
            continue;
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(sim.ErrorText, "");
        EXPECT_GT(sim.Shown.Intervals.size(), c.scripted);
        EXPECT_EQ(sim.Shown.Intervals.back()->TEnd, PeriodOfDefaultPoint());
        const long beyond = std::max(0L, static_cast<long>(sim.Shown.Intervals.size()) - 100);
        EXPECT_EQ(budget, c.budget < 0 ? c.budget : c.budget - beyond);
        if (c.budget > 0) {
            EXPECT_GT(beyond, 0);
        }
    }
}

TEST_F(EngineTest, FixedVoltageModeRunsThirtyOnePeriods)
{
    SetDefaultPoint(sim, 0);
    sim.LogEnabled = true;
    std::vector<std::string> shown;
    sim.ShowMessage = [&shown](const std::string& m) { shown.push_back(m); };

    const Simulation::TSearch search = sim.FindSteadyState(-1, 180);
    EXPECT_EQ(search.Vout, 190);  // the untouched first estimate Vin/2
    EXPECT_EQ(CountPeriods(sim), 31);
    EXPECT_EQ(search.Periods, 31);
    EXPECT_EQ(sim.Params.Vout, 180);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(sim.Log.front(), "goto steady state");

    // Each period starts where the previous one ended, lowered by the mean
    // magnetising current.
    const Interval& last = *sim.Shown.Intervals.back();
    EXPECT_EQ(sim.Start.I2, last.I2(last.Duration()));
    EXPECT_EQ(sim.Start.Vcres, last.VCres(last.Duration()));
    EXPECT_EQ(sim.Start.Ih, last.Ih(last.Duration()) - sim.Shown.QRes / ((sim.Params.Toff + sim.Params.Ton) * 2.0L));
}

TEST_F(EngineTest, ChargeTargetWithFixedVoltageIsNotImplemented)
{
    SetDefaultPoint(sim, 0);
    sim.LogEnabled = true;
    std::vector<std::string> shown;
    sim.ShowMessage = [&shown](const std::string& m) { shown.push_back(m); };

    sim.FindSteadyState(1e-6L, 180);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Not Implemented");
    EXPECT_EQ(CountPeriods(sim), 31);  // then the fixed-voltage mode
    EXPECT_EQ(sim.Params.Vout, 180);
}

// Without any excitation (Vin = 0, all start values 0) no period carries
// output charge; the search gives up after 2 * 80 + 1 such periods.
TEST_F(EngineTest, SearchWithoutOutputChargeGivesUp)
{
    SetDefaultPoint(sim, 0);
    sim.Params.Vin = 0;
    sim.Start.Vcres = 0;
    sim.LogEnabled = true;
    const Extended v = sim.FindSteadyState(1e-6L, -1).Vout;
    EXPECT_EQ(sim.ErrorText, "Cannot find stationary state!");
    EXPECT_EQ(CountPeriods(sim), 161);
    EXPECT_TRUE(IsNaNValue(v)) << FloatToString(v);  // no estimate beside the error
}

// A charge target that no period reaches drives the estimate down by
// Vin/4, then 0.8 times that, and so on, until it is negative.
TEST_F(EngineTest, SearchStopsAtNegativeEstimate)
{
    SetDefaultPoint(sim, 0);
    sim.LogEnabled = true;
    const Extended v = sim.FindSteadyState(1.0L, -1).Vout;
    const Extended expected = 190 - 95 - 95 * 0.8L - 95 * 0.8L * 0.8L;
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(expected), 1e-12);
    EXPECT_EQ(CountPeriods(sim), 3);
    EXPECT_EQ(sim.ErrorText, "");
}

// With the loss sweep's first target (no output current) a period that
// carries output charge raises the estimate by Vin/4.
TEST_F(EngineTest, SearchWithZeroTargetRaisesTheEstimate)
{
    SetDefaultPoint(sim, 0);
    sim.LogEnabled = true;
    sim.FindSteadyState(0, -1);
    std::vector<std::string> periods;
    for (const std::string& line : sim.Log)
        if (line.starts_with(" period"))
            periods.push_back(line);
    ASSERT_GE(periods.size(), 2u);
    EXPECT_EQ(periods[0], " period   Vin=380   Vout=190");
    EXPECT_EQ(periods[1], " period   Vin=380   Vout=285");
}

TEST_F(EngineTest, LogIsRecordedOnlyWhenEnabled)
{
    SetDefaultPoint(sim, 180);
    sim.LogEnabled = false;
    ASSERT_TRUE(sim.RunPeriod());
    EXPECT_TRUE(sim.Log.empty());

    sim.LogEnabled = true;
    ASSERT_TRUE(sim.RunPeriod());
    ASSERT_FALSE(sim.Log.empty());
    EXPECT_EQ(sim.Log.front(), " period   Vin=380   Vout=180");
    EXPECT_EQ(sim.Log[1], "  state=Qc1 from t=0   Vcres,0=190   Vq2,0=380   Ih,0=0   I2,0=0");

    sim.EngineInit();
    EXPECT_TRUE(sim.Log.empty());
    EXPECT_FALSE(sim.LogEnabled);
    EXPECT_TRUE(sim.ParamsInvalid);
    EXPECT_EQ(sim.ErrorText, "");
}

// A new simulation holds no parameter set until the caller gives one: its
// runs, searches and solves are refused naming what is missing, where they
// ran a stand-in set of 1 F and 1 H before and gave its figures.
TEST_F(EngineTest, NothingRunsBeforeAParameterSetIsGiven)
{
    sim.Params.Ratio = 7;
    sim.EngineInit();
    EXPECT_EQ(sim.Params.Ratio, 7);
    EXPECT_FALSE(sim.RunPeriod());
    EXPECT_EQ(sim.ErrorText.rfind("Vin: ", 0), 0u) << sim.ErrorText;
    EXPECT_TRUE(sim.Shown.Refused);
    EXPECT_TRUE(sim.Shown.Intervals.empty());

    sim.EngineInit();
    EXPECT_TRUE(IsNaNValue(sim.FindSteadyState(1e-6L, -1).Vout));
    EXPECT_EQ(sim.ErrorText.rfind("Vin: ", 0), 0u) << sim.ErrorText;

    sim.EngineInit();
    EXPECT_FALSE(periodicsolve::SolveAtVout(sim, 180).Found);
    EXPECT_NE(sim.ErrorText.find("Vin: "), std::string::npos) << sim.ErrorText;
    EXPECT_TRUE(sim.ParamsInvalid);
}

TEST(SwitchState, InitAndEquality)
{
    TSwitchState s;
    s.Init(true);
    EXPECT_EQ(s.Q1, Closed);
    EXPECT_EQ(s.Q2, Closed);
    EXPECT_FALSE(s.Rectifier);
    TSwitchState o;
    o.Init(false);
    EXPECT_EQ(o.Q1, Off);
    EXPECT_NE(s, o);
    o.Init(true);
    EXPECT_EQ(s, o);
}

}  // namespace
}  // namespace enginetest
