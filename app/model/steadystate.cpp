#include "steadystate.h"

#include "floattext.h"
#include "operatingpoint.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace srccalc {

namespace {

using srccalc::Simulation;

TSteadyPoint PointOf(const srccalc::Period& Run, Extended Vout)
{
    return {Vout, Run.Start.Vcres, Run.Start.Ih, Run.Start.I2, Run.VOnMax, Run.IOnMax, Run.IOffMax};
}

// QTarget > 0: the charge error is defined; otherwise it is NaN.
TSteadyFigures FiguresOfLastRun(const Simulation& Sim, Extended QTarget, bool Exact, Extended Contraction,
                                long Periods)
{
    TSteadyFigures Figures;
    Figures.Exact = Exact;
    Figures.Residual = periodicsolve::ShownResidual(Sim);
    Figures.ChargeError = QTarget > 0 ? (Sim.Shown.QOut - QTarget) / QTarget : NaNValue();
    Figures.Contraction = Contraction;
    Figures.Periods = Periods;
    Figures.Iout = Sim.Shown.QOut / Sim.Params.SwitchingPeriod();
    return Figures;
}

}  // namespace

bool SameSteadyPoint(const TSteadyPoint& Shown, const TSteadyPoint& Exact, Extended Vin, Extended Tolerance)
{
    const auto Close = [Tolerance](Extended a, Extended b, Extended Scale) {
        return std::fabs(a - b) <= Tolerance * Scale;
    };
    const auto VoltageScale = [Vin](Extended v) { return std::max(std::fabs(v), Vin); };
    const Extended CurrentScale = std::max({Exact.IOnMax, Exact.IOffMax, std::fabs(Exact.IhStart),
                                            std::fabs(Exact.I2Start)});
    return Close(Shown.Vout, Exact.Vout, VoltageScale(Exact.Vout)) &&
           Close(Shown.VcresStart, Exact.VcresStart, VoltageScale(Exact.VcresStart)) &&
           Close(Shown.VOnMax, Exact.VOnMax, VoltageScale(Exact.VOnMax)) &&
           Close(Shown.IhStart, Exact.IhStart, CurrentScale) &&
           Close(Shown.I2Start, Exact.I2Start, CurrentScale) &&
           Close(Shown.IOnMax, Exact.IOnMax, CurrentScale) &&
           Close(Shown.IOffMax, Exact.IOffMax, CurrentScale);
}

QString SelfCheckedNotice(const std::string& ExactError)
{
    return QStringLiteral("period-by-period search, checked by its own period (closure and output charge "
                          "within 1e-6); the exact periodic solve found no orbit: ") +
           QString::fromStdString(ExactError);
}

QString NoLoadNotice()
{
    return QStringLiteral("no load: the rectifier blocks the whole period, so the tank is undamped; its "
                          "periodic orbit is shown and V'out is its peak rectifier voltage");
}

QString NotSettledNotice()
{
    return QStringLiteral("exact periodic solve: the period-by-period search had not settled");
}

namespace {

// An orbit the exact solve found, or why it found none.
struct TOrbit {
    bool Found = false;
    Extended Vout = 0;
    StartValues Start;          // its state at the period start
    TSteadyPoint Point{};       // its figures
    Extended Contraction = 0;   // NaN when not computed
    long Periods = 0;           // runs it took
    Extended Charge = 0;        // output charge of its period, C
    std::string Error;
};

// The exact solve on values, from the simulation's parameters and start
// values, bounded by Budget: the period on show, its results, log and start
// values stay as they are.
// VoutStart >= 0: the start values are where a search ended, at that V'out.
TOrbit SolveOffPlot(const Simulation& Sim, long* Budget, Extended QTarget, Extended VoutGiven, Extended VoutStart)
{
    srccalc::TRunOptions Options;
    Options.IntervalBudget = Budget;
    const bool AfterSearch = VoutStart >= 0;
    const srccalc::TPeriodicOrbit Solved =
        QTarget >= 0 ? periodicsolve::AtCharge(Sim.Params, Sim.Start, QTarget, VoutStart, !AfterSearch, Options)
                     : periodicsolve::AtVout(Sim.Params, Sim.Start, VoutGiven, !AfterSearch, Options);
    // Without a run, the figures are the shown period's.
    const srccalc::Period& Last = Solved.Periods > 0 ? Solved.Run : Sim.Shown;
    TOrbit Orbit;
    Orbit.Found = Solved.Found;
    Orbit.Vout = QTarget < 0 ? VoutGiven : Solved.Periods > 0 ? Solved.Vout() : Sim.Params.Vout;
    Orbit.Start = Solved.Periods > 0 ? Solved.Run.Start : Sim.Start;
    Orbit.Point = PointOf(Last, Orbit.Vout);
    Orbit.Contraction = Solved.Contraction;
    Orbit.Periods = Solved.Periods;
    Orbit.Charge = Last.QOut;
    Orbit.Error = Solved.ErrorText;
    return Orbit;
}

// One period of the orbit on the plot, outside the bound of the work; Shows
// counts the periods so run.
void ShowOrbit(Simulation& Sim, const TOrbit& Orbit, long& Shows)
{
    Sim.AddLog("exact periodic solve");
    Sim.Start = Orbit.Start;
    Sim.Params.Vout = Orbit.Vout;
    Sim.RunPeriod();
    ++Shows;
}

// No waveform that could pass for the answer; the log stays.
void Refuse(Simulation& Sim, TSteadyOutcome& Outcome, const std::string& Error, const TOrbit& Orbit)
{
    const std::vector<std::string> Log = Sim.Log;
    Sim.ClearStates();
    Sim.Log = Log;
    Sim.ErrorText = Error;
    Sim.Shown.QRes = Sim.Shown.QOut = Sim.Shown.VOnMax = Sim.Shown.IOnMax = Sim.Shown.IOffMax = NaNValue();
    Outcome.Vout = NaNValue();
    Outcome.Notice.clear();
    Outcome.Method.clear();
    Outcome.Undamped = false;
    Outcome.Figures.Exact = true;
    Outcome.Figures.Residual = Outcome.Figures.ChargeError = Outcome.Figures.Iout = NaNValue();
    Outcome.Figures.Contraction = Orbit.Contraction;
    Outcome.Figures.Periods = Orbit.Periods;
}

// The period-by-period search from the start values, checked: by the exact
// orbit from where it ended (or from the start values), which replaces it
// where the two differ; where no orbit is found, by its own period's
// closure and charge. False with ErrorText when neither holds.
// RetryFromStart false: Newton from the start values already failed.
bool CheckedSearch(Simulation& Sim, long* Budget, TSteadyOutcome& Outcome, Extended QTarget, Extended VoutGiven,
                   TOrbit& Orbit, bool RetryFromStart)
{
    long Shows = 0;
    const bool ChargeGiven = QTarget >= 0;
    const Extended Start[] = {Sim.Start.Vcres, Sim.Start.Ih, Sim.Start.I2};
    const auto Restart = [&Sim](const Extended (&Values)[3]) {
        Sim.Start.Vcres = Values[0];
        Sim.Start.Ih = Values[1];
        Sim.Start.I2 = Values[2];
    };
    const Simulation::TSearch Search =
        ChargeGiven ? Sim.FindSteadyState(QTarget, -1, Budget) : Sim.FindSteadyState(-1, VoutGiven, Budget);
    const Extended Estimate = Search.Vout;
    Outcome.Vout = ChargeGiven ? Estimate : VoutGiven;
    const long SearchPeriods = Search.Periods;
    Outcome.Figures = FiguresOfLastRun(Sim, QTarget, false, NaNValue(), SearchPeriods);
    if ((!Sim.ErrorText.empty() || Sim.Shown.Intervals.empty()) && RetryFromStart) {
        // The search gave up; the exact solve may still have the orbit.
        const std::string SearchError = Sim.ErrorText.empty() ? "no period was simulated" : Sim.ErrorText;
        Restart(Start);
        Orbit = SolveOffPlot(Sim, Budget, QTarget, VoutGiven, -1);
        Orbit.Periods += SearchPeriods;
        if (!Orbit.Found) {
            Sim.ErrorText = SearchError;
            return false;
        }
        Sim.ErrorText.clear();
        ShowOrbit(Sim, Orbit, Shows);
        Outcome.Vout = Orbit.Vout;
        Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true, Orbit.Contraction, Orbit.Periods + Shows);
        Outcome.Method = QStringLiteral("exact solve");
        Outcome.Notice = QStringLiteral("exact periodic solve: the period-by-period search stopped (") +
                         QString::fromStdString(SearchError) + QLatin1Char(')');
        return true;
    }

    if (!Sim.ErrorText.empty() || Sim.Shown.Intervals.empty())
        return false;

    // The check: the exact orbit, started from where the search ended.
    const TSteadyPoint Shown = PointOf(Sim.Shown, Outcome.Vout);
    Orbit = SolveOffPlot(Sim, Budget, QTarget, VoutGiven, ChargeGiven ? std::max(Estimate, Extended(0)) : VoutGiven);
    if (!Orbit.Found && RetryFromStart) {
        // Where the search ended far from the orbit, Newton may do better
        // from the start values with its own warm-up.
        const Extended Carried[] = {Sim.Start.Vcres, Sim.Start.Ih, Sim.Start.I2};
        Restart(Start);
        const long Periods = Orbit.Periods;
        Orbit = SolveOffPlot(Sim, Budget, QTarget, VoutGiven, -1);
        Orbit.Periods += Periods;
        if (!Orbit.Found)
            Restart(Carried);
    }
    Outcome.Figures.Contraction = Orbit.Contraction;
    if (!Orbit.Found) {
        // Unconfirmed, the search's period is an answer only where it is one
        // by itself: it closes, and it carries the charge asked for.
        const Extended Closure = Outcome.Figures.Residual;
        const Extended ChargeError = ChargeGiven ? std::fabs(Outcome.Figures.ChargeError) : Extended(0);
        const bool Closes = Closure <= SettledTolerance && (!ChargeGiven || QTarget == 0 || ChargeError <= SettledTolerance);
        if (!Closes || !(Outcome.Vout >= 0)) {
            Sim.ErrorText = "the period-by-period search did not settle (its period closes to " +
                            FloatToString(Closure) +
                            (ChargeGiven && QTarget > 0 ? ", its output charge is off by " + FloatToString(ChargeError) : std::string()) +
                            ") and " + Orbit.Error;
            return false;
        }
        Outcome.Method = QStringLiteral("search, self-checked");
        Outcome.Notice = SelfCheckedNotice(Orbit.Error);
        return true;
    }
    // Close to the orbit, and a period that closes by itself: both to the
    // tolerance, or the orbit is shown.
    const bool ChargeSettled = !ChargeGiven || std::fabs(Outcome.Figures.ChargeError) <= SettledTolerance;
    const bool Closes = Outcome.Figures.Residual <= SettledTolerance;
    if (ChargeSettled && Closes && SameSteadyPoint(Shown, Orbit.Point, Sim.Params.Vin, SettledTolerance))
        return true;

    ShowOrbit(Sim, Orbit, Shows);
    Outcome.Vout = Orbit.Vout;
    Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true, Orbit.Contraction, SearchPeriods + Orbit.Periods + Shows);
    Outcome.Method = QStringLiteral("exact solve");
    Outcome.Notice = NotSettledNotice();
    return true;
}

// No load: every clamp above the tank's peak magnetising voltage blocks the
// rectifier for the whole period, and the lossless tank's orbit is then one
// and the same (the affine period map's fixed point, unique where the
// driven tank is off its resonances, though it does not attract). Solved at
// clamps raised until the orbit found blocks; V'out is its peak rectifier
// voltage |v_Lh|, the limit of the loaded answers as the load goes to 0.
// Shows counts the periods it puts on show.
void RunNoLoad(Simulation& Sim, long* Budget, TSteadyOutcome& Outcome, long& Shows)
{
    constexpr int kClampTries = 6;
    constexpr Extended kFirstClampShare = 4;  // of Vin
    constexpr Extended kClampRaise = 16;
    TOrbit Orbit;
    long Periods = 0;
    Extended Clamp = kFirstClampShare * Sim.Params.Vin;
    std::string Error = "no orbit of the undamped tank was found";
    for (int Try = 0; Try < kClampTries; ++Try, Clamp *= kClampRaise) {
        Orbit = SolveOffPlot(Sim, Budget, -1, Clamp, -1);
        Periods += Orbit.Periods;
        if (!Orbit.Found) {
            Error = Orbit.Error;
            continue;
        }
        if (Orbit.Charge != 0)
            continue;  // conducts at this clamp: the no-load orbit lies higher
        ShowOrbit(Sim, Orbit, Shows);
        TOperatingInputs Inputs = EngineOperatingInputs(Sim, 0);
        const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, Inputs);
        if (!Point.Valid || !(Point.VLhPeak <= Clamp) || Sim.Shown.QOut != 0) {
            Error = "the orbit of the undamped tank reaches the rectifier's clamp";
            continue;
        }
        // The clamp the period is shown with: the output touches the peak.
        Sim.Params.Vout = Point.VLhPeak;
        Outcome.Vout = Point.VLhPeak;
        Outcome.Figures = FiguresOfLastRun(Sim, 0, true, Orbit.Contraction, Periods + 1);
        Outcome.Undamped = true;
        Outcome.Method = QStringLiteral("undamped orbit");
        Outcome.Notice = NoLoadNotice();
        return;
    }
    Refuse(Sim, Outcome, "no load: " + Error, Orbit);
    Outcome.Figures.Periods = Periods;
}

// A light load's orbit lies next to the no-load orbit, with V'out just
// below its peak: far above where the search's steps from Vin/2 reach in a
// high-gain tank. Newton from there, at clamps a little below the peak.
bool FromNoLoadOrbit(Simulation& Sim, long* Budget, TSteadyOutcome& Outcome, Extended QTarget)
{
    TSteadyOutcome NoLoad;
    long Shows = 0;
    RunNoLoad(Sim, Budget, NoLoad, Shows);
    if (!NoLoad.Undamped)
        return false;
    const StartValues OrbitStart = Sim.Shown.Start;
    for (const Extended Below : {1e-4L, 1e-3L, 1e-2L, 1e-1L}) {
        Sim.Start = OrbitStart;
        const TOrbit Orbit = SolveOffPlot(Sim, Budget, QTarget, -1, NoLoad.Vout * (1 - Below));
        if (!Orbit.Found)
            continue;
        Sim.ErrorText.clear();
        ShowOrbit(Sim, Orbit, Shows);
        Outcome.Vout = Orbit.Vout;
        Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true, Orbit.Contraction, Shows);
        Outcome.Method = QStringLiteral("exact solve");
        Outcome.Notice = QStringLiteral("exact periodic solve, started next to the no-load orbit");
        return true;
    }
    return false;
}

// The bound on the work of one steady state in long periods: the intervals
// computed beyond the 100th of a period. The search, the solve and their
// checks run some hundreds of periods; where a period holds thousands of
// intervals (a tank that rings, the rectifier conducting in every half
// cycle, through a long dead time) that would take minutes. At some 20 to
// 40 us an interval the bound keeps such a point within a fraction of a
// second, and leaves periods of up to 100 intervals, however many,
// unbounded (the most an answer of the audit's 390 random points needed
// was some 1,300).
constexpr long kSteadyStateIntervals = 5000;

// The bound of one steady state's runs.
struct TIntervalBound {
    long Budget = kSteadyStateIntervals;
    bool Spent() const { return Budget == 0; }
};

std::string BoundSpentText()
{
    return "no steady state found within the bound on long periods: its periods hold more than 100 intervals "
           "(the tank rings many times in one), and one operating point computes at most " +
           std::to_string(kSteadyStateIntervals) + " intervals beyond the 100th of its periods";
}

}  // namespace

TSteadyOutcome RunSteadyState(Simulation& Sim, Extended QTarget, Extended VoutGiven, bool Exact, Extended ClampFloor)
{
    TIntervalBound Bound;
    long* const Budget = &Bound.Budget;
    TSteadyOutcome Outcome;
    const bool ChargeGiven = QTarget >= 0;

    if (ChargeGiven && QTarget == 0) {
        long Shows = 0;
        RunNoLoad(Sim, Budget, Outcome, Shows);
        if (Bound.Spent() && !std::isfinite(Outcome.Vout))
            Sim.ErrorText = BoundSpentText();
        return Outcome;
    }

    TOrbit Orbit;
    std::string ExactError;
    bool Shown = false;
    if (Exact) {
        Orbit = SolveOffPlot(Sim, Budget, QTarget, VoutGiven, -1);
        if (Orbit.Found) {
            long Shows = 0;
            ShowOrbit(Sim, Orbit, Shows);
            Outcome.Vout = Orbit.Vout;
            Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true, Orbit.Contraction, Orbit.Periods + Shows);
            Shown = true;
        } else {
            // Newton from the start values can miss an orbit that the
            // search reaches; its answer counts only checked.
            ExactError = Orbit.Error;
            const long ExactPeriods = Orbit.Periods;
            Sim.ErrorText.clear();
            Shown = CheckedSearch(Sim, Budget, Outcome, QTarget, VoutGiven, Orbit, false);
            Outcome.Figures.Periods += ExactPeriods;
            if (Shown && Outcome.Notice.isEmpty())
                Outcome.Method = QStringLiteral("search, confirmed");
            if (Shown && Outcome.Notice.isEmpty())
                Outcome.Notice = QStringLiteral("period-by-period search, confirmed by the exact periodic solve "
                                                "from where it ended; from the start values: ") +
                                 QString::fromStdString(ExactError);
        }
    } else {
        Shown = CheckedSearch(Sim, Budget, Outcome, QTarget, VoutGiven, Orbit, true);
        if (!Shown)
            ExactError = Sim.ErrorText;
    }

    if (!Shown && ChargeGiven)
        Shown = FromNoLoadOrbit(Sim, Budget, Outcome, QTarget);
    if (!Shown) {
        // A run over the interval limit says more than the spent bound.
        if (Bound.Spent() && ExactError.find("Too many states!") == std::string::npos)
            ExactError = BoundSpentText();
        Refuse(Sim, Outcome, ExactError, Orbit);
        // Out of reach: the most the tank delivers at this timing, at the
        // lowest output voltage.
        if (ChargeGiven && ClampFloor >= 0) {
            const TOrbit Floor = SolveOffPlot(Sim, Budget, -1, ClampFloor, -1);
            if (Floor.Found)
                Outcome.LargestIout = Floor.Charge / Sim.Params.SwitchingPeriod();
            Sim.ErrorText = ExactError;
        }
        return Outcome;
    }
    if (Outcome.Figures.Exact && Sim.Shown.QOut == 0 && !ChargeGiven) {
        Outcome.Undamped = true;
        Outcome.Method = QStringLiteral("undamped orbit");
        Outcome.Notice = QStringLiteral("the rectifier blocks the whole period at this output voltage, so the tank "
                                        "is undamped; its periodic orbit is shown");
    }
    return Outcome;
}

TSteadyOutcome RunSteadyStateNear(Simulation& Sim, Extended QTarget, const StartValues& Orbit, Extended OrbitVout,
                                  const StartValues& ColdStart)
{
    long NearPeriods = 0;
    {
        TIntervalBound Bound;
        Sim.Start = Orbit;
        const TOrbit Near = SolveOffPlot(Sim, &Bound.Budget, QTarget, -1, OrbitVout);
        if (Near.Found) {
            Sim.ErrorText.clear();
            long Shows = 0;
            ShowOrbit(Sim, Near, Shows);
            TSteadyOutcome Outcome;
            Outcome.Vout = Near.Vout;
            Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true, Near.Contraction, Near.Periods + Shows);
            return Outcome;
        }
        NearPeriods = Near.Periods;
    }
    Sim.Start = ColdStart;
    Sim.ErrorText.clear();
    TSteadyOutcome Outcome = RunSteadyState(Sim, QTarget, -1, true);
    Outcome.Figures.Periods += NearPeriods;
    return Outcome;
}

}  // namespace srccalc
