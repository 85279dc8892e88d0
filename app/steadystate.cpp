#include "steadystate.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace srccalc {

namespace {

using S = TSRCValues;

Extended Period()
{
    return (S::Toff + S::Ton) * 2.0L;
}

TSteadyPoint PointOfLastRun(Extended Vout)
{
    return {Vout, S::RunVcresStart, S::RunIhStart, S::RunI2Start, S::VOnMax, S::IOnMax, S::IOffMax};
}

// QTarget > 0: the charge error is defined; otherwise it is NaN.
TSteadyFigures FiguresOfLastRun(Extended QTarget, bool Exact)
{
    TSteadyFigures Figures;
    Figures.Exact = Exact;
    Figures.Residual = TPeriodicSolve::ShownResidual();
    Figures.ChargeError = QTarget > 0 ? (S::QOut - QTarget) / QTarget : NaNValue();
    Figures.Contraction = TPeriodicSolve::Contraction;
    Figures.Periods = S::PeriodCount;
    Figures.Iout = S::QOut / Period();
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
    QString Error;
};

// The exact solve off the plot: the engine's intervals, plot, results and
// start values are as they were afterwards, so that a check leaves what the
// search shows untouched, bit for bit.
// VoutStart >= 0: the start values are where a search ended, at that V'out.
TOrbit SolveOffPlot(Extended QTarget, Extended VoutGiven, Extended VoutStart)
{
    const Extended Saved[] = {S::Vout,  S::VcresStart, S::IhStart, S::I2Start,     S::QRes,
                              S::QOut,  S::VOnMax,     S::IOnMax,  S::IOffMax,     S::RunVcresStart,
                              S::RunIhStart, S::RunI2Start};
    const QString SavedError = S::ErrorText;
    const long SavedPeriods = S::PeriodCount;
    const bool Logging = S::LogEnabled;
    S::LogEnabled = false;
    S::TParkedRuns Parked = S::ParkRuns();

    TOrbit Orbit;
    const bool AfterSearch = VoutStart >= 0;
    Orbit.Found = QTarget >= 0 ? TPeriodicSolve::SolveAtCharge(QTarget, VoutStart, !AfterSearch)
                               : TPeriodicSolve::SolveAtVout(VoutGiven, !AfterSearch);
    Orbit.Vout = QTarget >= 0 ? S::Vout : VoutGiven;
    Orbit.VcresStart = S::VcresStart;
    Orbit.IhStart = S::IhStart;
    Orbit.I2Start = S::I2Start;
    Orbit.Point = PointOfLastRun(Orbit.Vout);
    Orbit.Contraction = TPeriodicSolve::Contraction;
    Orbit.Periods = S::PeriodCount - SavedPeriods;
    Orbit.Error = S::ErrorText;

    S::UnparkRuns(Parked);
    Extended* const Restored[] = {&S::Vout,  &S::VcresStart, &S::IhStart, &S::I2Start,     &S::QRes,
                                  &S::QOut,  &S::VOnMax,     &S::IOnMax,  &S::IOffMax,     &S::RunVcresStart,
                                  &S::RunIhStart, &S::RunI2Start};
    for (std::size_t i = 0; i < std::size(Saved); ++i)
        *Restored[i] = Saved[i];
    S::ErrorText = SavedError;
    S::PeriodCount = SavedPeriods;
    S::LogEnabled = Logging;
    TPeriodicSolve::Contraction = Orbit.Contraction;
    return Orbit;
}

// One period of the orbit on the plot.
void ShowOrbit(const TOrbit& Orbit)
{
    S::AddLog(QStringLiteral("exact periodic solve"));
    S::VcresStart = Orbit.VcresStart;
    S::IhStart = Orbit.IhStart;
    S::I2Start = Orbit.I2Start;
    S::Vout = Orbit.Vout;
    S::RunPeriod();
}

}  // namespace

TSteadyOutcome RunSteadyState(Extended QTarget, Extended VoutGiven, bool Exact)
{
    TSteadyOutcome Outcome;
    S::PeriodCount = 0;
    TPeriodicSolve::Contraction = NaNValue();
    const bool ChargeGiven = QTarget >= 0;
    const Extended Start[] = {S::VcresStart, S::IhStart, S::I2Start};

    // At no load the output voltage is any value above the tank's peak
    // magnetising voltage; the search's limit of it is the one the loss
    // curves have always shown, so that point stays with the search.
    const bool NoLoad = ChargeGiven && QTarget == 0;
    if (Exact && !NoLoad) {
        const TOrbit Orbit = SolveOffPlot(QTarget, VoutGiven, -1);
        if (!Orbit.Found) {
            // No waveform that could pass for the answer; the log stays.
            const QStringList Log = S::Log;
            S::ClearStates();
            S::Log = Log;
            S::ErrorText = Orbit.Error;
            S::QRes = S::QOut = S::VOnMax = S::IOnMax = S::IOffMax = NaNValue();
            Outcome.Vout = NaNValue();
            Outcome.Figures.Exact = true;
            Outcome.Figures.Residual = Outcome.Figures.ChargeError = Outcome.Figures.Iout = NaNValue();
            Outcome.Figures.Contraction = Orbit.Contraction;
            Outcome.Figures.Periods = Orbit.Periods;
            return Outcome;
        }
        ShowOrbit(Orbit);
        Outcome.Vout = Orbit.Vout;
        Outcome.Figures = FiguresOfLastRun(QTarget, true);
        Outcome.Figures.Periods = Orbit.Periods + 1;
        return Outcome;
    }

    const Extended Estimate = ChargeGiven ? S::FindSteadyState(QTarget, -1) : S::FindSteadyState(-1, VoutGiven);
    Outcome.Vout = ChargeGiven ? Estimate : VoutGiven;
    Outcome.Figures = FiguresOfLastRun(QTarget, false);
    if (!S::ErrorText.isEmpty() || NoLoad || S::States.empty())
        return Outcome;

    // The check: the exact orbit, started from where the search ended.
    const TSteadyPoint Shown = PointOfLastRun(Outcome.Vout);
    TOrbit Orbit = SolveOffPlot(QTarget, VoutGiven, ChargeGiven ? std::max(Estimate, Extended(0)) : VoutGiven);
    if (!Orbit.Found) {
        // Where the search ended far from the orbit, Newton may do better
        // from the start values with its own warm-up.
        const Extended Carried[] = {S::VcresStart, S::IhStart, S::I2Start};
        S::VcresStart = Start[0];
        S::IhStart = Start[1];
        S::I2Start = Start[2];
        const long Periods = Orbit.Periods;
        Orbit = SolveOffPlot(QTarget, VoutGiven, -1);
        Orbit.Periods += Periods;
        if (!Orbit.Found) {
            S::VcresStart = Carried[0];
            S::IhStart = Carried[1];
            S::I2Start = Carried[2];
        }
    }
    Outcome.Figures.Contraction = Orbit.Contraction;
    if (!Orbit.Found) {
        Outcome.Notice = Orbit.Error + QStringLiteral("; the period-by-period result is shown unchecked");
        return Outcome;
    }
    const bool ChargeSettled = !ChargeGiven || std::fabs(Outcome.Figures.ChargeError) <= SettledTolerance;
    if (ChargeSettled && SameSteadyPoint(Shown, Orbit.Point, S::Vin, SettledTolerance))
        return Outcome;

    const long SearchPeriods = Outcome.Figures.Periods;
    ShowOrbit(Orbit);
    Outcome.Vout = Orbit.Vout;
    Outcome.Figures = FiguresOfLastRun(QTarget, true);
    Outcome.Figures.Periods = SearchPeriods + Orbit.Periods + 1;
    Outcome.Notice = NotSettledNotice();
    return Outcome;
}

}  // namespace srccalc
