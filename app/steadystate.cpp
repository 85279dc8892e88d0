#include "steadystate.h"

#include <algorithm>
#include <cmath>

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

TSteadyOutcome RunSteadyState(Extended QTarget, Extended VoutGiven, bool Exact)
{
    TSteadyOutcome Outcome;
    S::PeriodCount = 0;
    TPeriodicSolve::Contraction = NaNValue();
    const bool ChargeGiven = QTarget >= 0;

    // At no load the output voltage is any value above the tank's peak
    // magnetising voltage; the search's limit of it is the one the loss
    // curves have always shown, so that point stays with the search.
    const bool NoLoad = ChargeGiven && QTarget == 0;
    if (Exact && !NoLoad) {
        const bool Solved = ChargeGiven ? TPeriodicSolve::SolveAtCharge(QTarget)
                                        : TPeriodicSolve::SolveAtVout(VoutGiven);
        Outcome.Vout = !Solved ? NaNValue() : ChargeGiven ? S::Vout : VoutGiven;
        Outcome.Figures = FiguresOfLastRun(QTarget, true);
        return Outcome;
    }

    const Extended Estimate = ChargeGiven ? S::FindSteadyState(QTarget, -1) : S::FindSteadyState(-1, VoutGiven);
    Outcome.Vout = ChargeGiven ? Estimate : VoutGiven;
    Outcome.Figures = FiguresOfLastRun(QTarget, false);
    if (!S::ErrorText.isEmpty() || NoLoad || S::States.empty())
        return Outcome;

    // The check: the exact orbit, started from where the search ended.
    const TSteadyPoint Shown = PointOfLastRun(Outcome.Vout);
    const Extended ShownRunVout = S::Vout;
    const Extended Carried[] = {S::VcresStart, S::IhStart, S::I2Start};
    const bool Logging = S::LogEnabled;
    S::LogEnabled = false;
    const bool Solved = ChargeGiven ? TPeriodicSolve::SolveAtCharge(QTarget, std::max(Estimate, Extended(0)))
                                    : TPeriodicSolve::SolveAtVout(VoutGiven);
    const Extended Contraction = TPeriodicSolve::Contraction;
    if (Solved) {
        const TSteadyPoint Orbit = PointOfLastRun(ChargeGiven ? S::Vout : VoutGiven);
        const bool ChargeSettled = !ChargeGiven || std::fabs(Outcome.Figures.ChargeError) <= SettledTolerance;
        if (!ChargeSettled || !SameSteadyPoint(Shown, Orbit, S::Vin, SettledTolerance)) {
            S::LogEnabled = Logging;
            Outcome.Vout = Orbit.Vout;
            Outcome.Figures = FiguresOfLastRun(QTarget, true);
            Outcome.Notice = NotSettledNotice();
            return Outcome;
        }
    } else {
        Outcome.Notice = S::ErrorText + QStringLiteral("; the period-by-period result is shown unchecked");
    }

    // Settled (or not checkable): the search's own last period again, so
    // that everything shown is what the search gave, bit for bit.
    const long Periods = Outcome.Figures.Periods;
    S::VcresStart = Shown.VcresStart;
    S::IhStart = Shown.IhStart;
    S::I2Start = Shown.I2Start;
    S::Vout = ShownRunVout;
    S::RunPeriod();
    S::VcresStart = Carried[0];
    S::IhStart = Carried[1];
    S::I2Start = Carried[2];
    S::LogEnabled = Logging;
    Outcome.Figures.Contraction = Contraction;
    Outcome.Figures.Periods = Periods;
    return Outcome;
}
