#include "steadystate.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace srccalc {

namespace {

using srccalc::Simulation;
using srccalc::TPeriodicSolve;

Extended Period(const Simulation& Sim)
{
    return (Sim.Params.Toff + Sim.Params.Ton) * 2.0L;
}

TSteadyPoint PointOfLastRun(const Simulation& Sim, Extended Vout)
{
    return {Vout, Sim.RunStart.Vcres, Sim.RunStart.Ih, Sim.RunStart.I2, Sim.VOnMax, Sim.IOnMax, Sim.IOffMax};
}

// QTarget > 0: the charge error is defined; otherwise it is NaN.
TSteadyFigures FiguresOfLastRun(const Simulation& Sim, Extended QTarget, bool Exact)
{
    TSteadyFigures Figures;
    Figures.Exact = Exact;
    Figures.Residual = TPeriodicSolve::ShownResidual(Sim);
    Figures.ChargeError = QTarget > 0 ? (Sim.QOut - QTarget) / QTarget : NaNValue();
    Figures.Contraction = Sim.OrbitContraction;
    Figures.Periods = Sim.PeriodCount;
    Figures.Iout = Sim.QOut / Period(Sim);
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

QString NotSettledNotice()
{
    return QStringLiteral("exact periodic solve: the period-by-period search had not settled");
}

namespace {

// An orbit the exact solve found, or why it found none.
struct TOrbit {
    bool Found = false;
    Extended Vout = 0, VcresStart = 0, IhStart = 0, I2Start = 0;
    TSteadyPoint Point{};       // its figures
    Extended Contraction = 0;   // NaN when not computed
    long Periods = 0;           // runs it took
    std::string Error;
};

// The exact solve off the plot: the engine's intervals, plot, results and
// start values are as they were afterwards, so that a check leaves what the
// search shows untouched, bit for bit.
// VoutStart >= 0: the start values are where a search ended, at that V'out.
TOrbit SolveOffPlot(Simulation& Sim, Extended QTarget, Extended VoutGiven, Extended VoutStart)
{
    const Extended Saved[] = {Sim.Params.Vout,  Sim.Start.Vcres, Sim.Start.Ih, Sim.Start.I2,     Sim.QRes,
                              Sim.QOut,  Sim.VOnMax,     Sim.IOnMax,  Sim.IOffMax,     Sim.RunStart.Vcres,
                              Sim.RunStart.Ih, Sim.RunStart.I2};
    const std::string SavedError = Sim.ErrorText;
    const long SavedPeriods = Sim.PeriodCount;
    const bool Logging = Sim.LogEnabled;
    Sim.LogEnabled = false;
    Simulation::TParkedRuns Parked = Sim.ParkRuns();

    TOrbit Orbit;
    const bool AfterSearch = VoutStart >= 0;
    Orbit.Found = QTarget >= 0 ? TPeriodicSolve::SolveAtCharge(Sim, QTarget, VoutStart, !AfterSearch)
                               : TPeriodicSolve::SolveAtVout(Sim, VoutGiven, !AfterSearch);
    Orbit.Vout = QTarget >= 0 ? Sim.Params.Vout : VoutGiven;
    Orbit.VcresStart = Sim.Start.Vcres;
    Orbit.IhStart = Sim.Start.Ih;
    Orbit.I2Start = Sim.Start.I2;
    Orbit.Point = PointOfLastRun(Sim, Orbit.Vout);
    Orbit.Contraction = Sim.OrbitContraction;
    Orbit.Periods = Sim.PeriodCount - SavedPeriods;
    Orbit.Error = Sim.ErrorText;

    Sim.UnparkRuns(Parked);
    Extended* const Restored[] = {&Sim.Params.Vout,  &Sim.Start.Vcres, &Sim.Start.Ih, &Sim.Start.I2,     &Sim.QRes,
                                  &Sim.QOut,  &Sim.VOnMax,     &Sim.IOnMax,  &Sim.IOffMax,     &Sim.RunStart.Vcres,
                                  &Sim.RunStart.Ih, &Sim.RunStart.I2};
    for (std::size_t i = 0; i < std::size(Saved); ++i)
        *Restored[i] = Saved[i];
    Sim.ErrorText = SavedError;
    Sim.PeriodCount = SavedPeriods;
    Sim.LogEnabled = Logging;
    Sim.OrbitContraction = Orbit.Contraction;
    return Orbit;
}

// One period of the orbit on the plot.
void ShowOrbit(Simulation& Sim, const TOrbit& Orbit)
{
    Sim.AddLog("exact periodic solve");
    Sim.Start.Vcres = Orbit.VcresStart;
    Sim.Start.Ih = Orbit.IhStart;
    Sim.Start.I2 = Orbit.I2Start;
    Sim.Params.Vout = Orbit.Vout;
    Sim.RunPeriod();
}

}  // namespace

TSteadyOutcome RunSteadyState(Simulation& Sim, Extended QTarget, Extended VoutGiven, bool Exact)
{
    TSteadyOutcome Outcome;
    Sim.PeriodCount = 0;
    Sim.OrbitContraction = NaNValue();
    const bool ChargeGiven = QTarget >= 0;
    const Extended Start[] = {Sim.Start.Vcres, Sim.Start.Ih, Sim.Start.I2};

    // At no load the output voltage is any value above the tank's peak
    // magnetising voltage; the search's limit of it is the one the loss
    // curves have always shown, so that point stays with the search.
    const bool NoLoad = ChargeGiven && QTarget == 0;
    if (Exact && !NoLoad) {
        const TOrbit Orbit = SolveOffPlot(Sim, QTarget, VoutGiven, -1);
        if (!Orbit.Found) {
            // No waveform that could pass for the answer; the log stays.
            const std::vector<std::string> Log = Sim.Log;
            Sim.ClearStates();
            Sim.Log = Log;
            Sim.ErrorText = Orbit.Error;
            Sim.QRes = Sim.QOut = Sim.VOnMax = Sim.IOnMax = Sim.IOffMax = NaNValue();
            Outcome.Vout = NaNValue();
            Outcome.Figures.Exact = true;
            Outcome.Figures.Residual = Outcome.Figures.ChargeError = Outcome.Figures.Iout = NaNValue();
            Outcome.Figures.Contraction = Orbit.Contraction;
            Outcome.Figures.Periods = Orbit.Periods;
            return Outcome;
        }
        ShowOrbit(Sim, Orbit);
        Outcome.Vout = Orbit.Vout;
        Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true);
        Outcome.Figures.Periods = Orbit.Periods + 1;
        return Outcome;
    }

    const Extended Estimate = ChargeGiven ? Sim.FindSteadyState(QTarget, -1) : Sim.FindSteadyState(-1, VoutGiven);
    Outcome.Vout = ChargeGiven ? Estimate : VoutGiven;
    Outcome.Figures = FiguresOfLastRun(Sim, QTarget, false);
    if (!Sim.ErrorText.empty() || NoLoad || Sim.States.empty())
        return Outcome;

    // The check: the exact orbit, started from where the search ended.
    const TSteadyPoint Shown = PointOfLastRun(Sim, Outcome.Vout);
    TOrbit Orbit = SolveOffPlot(Sim, QTarget, VoutGiven, ChargeGiven ? std::max(Estimate, Extended(0)) : VoutGiven);
    if (!Orbit.Found) {
        // Where the search ended far from the orbit, Newton may do better
        // from the start values with its own warm-up.
        const Extended Carried[] = {Sim.Start.Vcres, Sim.Start.Ih, Sim.Start.I2};
        Sim.Start.Vcres = Start[0];
        Sim.Start.Ih = Start[1];
        Sim.Start.I2 = Start[2];
        const long Periods = Orbit.Periods;
        Orbit = SolveOffPlot(Sim, QTarget, VoutGiven, -1);
        Orbit.Periods += Periods;
        if (!Orbit.Found) {
            Sim.Start.Vcres = Carried[0];
            Sim.Start.Ih = Carried[1];
            Sim.Start.I2 = Carried[2];
        }
    }
    Outcome.Figures.Contraction = Orbit.Contraction;
    if (!Orbit.Found) {
        Outcome.Notice = QString::fromStdString(Orbit.Error) + QStringLiteral("; the period-by-period result is shown unchecked");
        return Outcome;
    }
    const bool ChargeSettled = !ChargeGiven || std::fabs(Outcome.Figures.ChargeError) <= SettledTolerance;
    if (ChargeSettled && SameSteadyPoint(Shown, Orbit.Point, Sim.Params.Vin, SettledTolerance))
        return Outcome;

    const long SearchPeriods = Outcome.Figures.Periods;
    ShowOrbit(Sim, Orbit);
    Outcome.Vout = Orbit.Vout;
    Outcome.Figures = FiguresOfLastRun(Sim, QTarget, true);
    Outcome.Figures.Periods = SearchPeriods + Orbit.Periods + 1;
    Outcome.Notice = NotSettledNotice();
    return Outcome;
}

}  // namespace srccalc
