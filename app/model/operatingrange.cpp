#include "operatingrange.h"

#include "engnotation.h"
#include "numbertext.h"
#include "periodicsolve.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace srccalc {

namespace {

Extended MaxOf(Extended a, Extended b) { return std::max(a, b); }

// The smaller dead-time surplus of the two switches; NaN where one turns on hard.
Extended ZvsMarginOf(const TRangeCell& Cell)
{
    const TSwitchFigures &Q1 = Cell.Point.Q1, &Q2 = Cell.Point.Q2;
    if (!Q1.ZeroVoltageTurnOn || !Q2.ZeroVoltageTurnOn)
        return NaNValue();
    return std::min(Q1.ZvsMargin, Q2.ZvsMargin);
}

QString Volts(Extended Value)
{
    return FloatToText(Value);
}

}  // namespace

const std::vector<TRangeQuantity>& RangeQuantities()
{
    static const std::vector<TRangeQuantity> Quantities = {
        {QStringLiteral("frequency"), QStringLiteral("f"), QStringLiteral("Hz"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Frequency; }, QString(), false, false},
        {QStringLiteral("v_turn_on"), QStringLiteral("V turn-on"), QStringLiteral("V"), TWorst::Highest,
         [](const TRangeCell& c) { return MaxOf(c.Point.Q1.VoltageAtTurnOn, c.Point.Q2.VoltageAtTurnOn); }, QString(), false, false},
        {QStringLiteral("zvs_margin"), QStringLiteral("ZVS margin"), QStringLiteral("s"), TWorst::Lowest,
         ZvsMarginOf, QStringLiteral("hard"), true, false},
        {QStringLiteral("i_turn_off"), QStringLiteral("I turn-off"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return MaxOf(c.Point.Q1.CurrentAtTurnOff, c.Point.Q2.CurrentAtTurnOff); }, QString(), false, false},
        {QStringLiteral("i1_rms"), QStringLiteral("i_1 rms"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.I1Rms; }, QString(), false, false},
        {QStringLiteral("i1_peak"), QStringLiteral("i_1 peak"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.I1Peak; }, QString(), false, false},
        {QStringLiteral("isec_rms"), QStringLiteral("i_sec rms"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.ISecRms; }, QString(), false, false},
        {QStringLiteral("isec_peak"), QStringLiteral("i_sec peak"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.ISecPeak; }, QString(), false, false},
        {QStringLiteral("vcres_peak"), QStringLiteral("v_Cres peak"), QStringLiteral("V"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.VCresPeak; }, QString(), false, false},
        {QStringLiteral("ih_peak"), QStringLiteral("i_h peak"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.IhPeak; }, QString(), false, false},
        {QStringLiteral("vlh_peak"), QStringLiteral("v_Lh peak"), QStringLiteral("V"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Point.VLhPeak; }, QString(), false, false},
        {QStringLiteral("diode_mean"), QStringLiteral("diode mean"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return MaxOf(c.Point.DiodeMean[0], c.Point.DiodeMean[1]); }, QString(), false, false},
        {QStringLiteral("diode_rms"), QStringLiteral("diode rms"), QStringLiteral("A"), TWorst::Highest,
         [](const TRangeCell& c) { return MaxOf(c.Point.DiodeRms[0], c.Point.DiodeRms[1]); }, QString(), false, false},
        // Loss estimates on the period's waveforms (see losses.h), where the
        // request has loss inputs.
        {QStringLiteral("efficiency"), QStringLiteral("efficiency"), QStringLiteral("%"), TWorst::Lowest,
         [](const TRangeCell& c) { return c.Losses.Valid ? 100 * c.Losses.Efficiency : NaNValue(); },
         QStringLiteral("no loss input"), false, true},
        {QStringLiteral("loss_total"), QStringLiteral("total loss"), QStringLiteral("W"), TWorst::Highest,
         [](const TRangeCell& c) { return c.Losses.Valid ? c.Losses.Total : NaNValue(); },
         QStringLiteral("no loss input"), false, true},
    };
    return Quantities;
}

std::vector<TRangeQuantity> RangeQuantitiesOf(const TRangeRequest& Request)
{
    std::vector<TRangeQuantity> Shown;
    for (const TRangeQuantity& Quantity : RangeQuantities())
        if (!Quantity.NeedsLosses || Request.Losses.Any())
            Shown.push_back(Quantity);
    return Shown;
}

std::vector<Extended> SpacedValues(Extended From, Extended To, int Count)
{
    std::vector<Extended> Values;
    if (Count == 1)
        return {From};
    for (int k = 0; k < Count; ++k)
        Values.push_back(k == Count - 1 ? To : From + (To - From) * k / (Count - 1));
    return Values;
}

std::vector<Extended> DefaultRangeVins(Extended Vin)
{
    return SpacedValues(Vin * 0.9L, Vin * 1.1L, 5);
}

std::vector<Extended> DefaultRangeLoads(Extended FullLoad)
{
    return SpacedValues(FullLoad * 0.1L, FullLoad, 10);
}

QString CheckRangeRequest(const TRangeRequest& Request)
{
    if (!(Request.Target > 0) || !std::isfinite(Request.Target))
        return QStringLiteral("target V'out: must be a voltage above 0");
    if (Request.Vins.empty())
        return QStringLiteral("Vin: no input voltage");
    for (const Extended Vin : Request.Vins)
        if (!(Vin > 0) || !std::isfinite(Vin))
            return QStringLiteral("Vin: %1 V is no input voltage above 0").arg(Volts(Vin));
    if (!std::is_sorted(Request.Vins.begin(), Request.Vins.end()))
        return QStringLiteral("Vin: from must not be above to");
    if (Request.Loads.empty())
        return QStringLiteral("load: no load");
    for (const Extended Load : Request.Loads)
        if (!(Load > 0) || !std::isfinite(Load))
            return QStringLiteral("load: %1 A is no load above 0 (the regulated converter must carry current)")
                .arg(Volts(Load));
    if (!std::is_sorted(Request.Loads.begin(), Request.Loads.end()))
        return QStringLiteral("load: from must not be above to");
    if (!(Request.FMin > 0) || !std::isfinite(Request.FMax) || !(Request.FMin < Request.FMax))
        return QStringLiteral("fmin, fmax: need 0 < fmin < fmax");
    if (Request.ScanPoints < 2)
        return QStringLiteral("scan points: at least 2");
    return QString();
}

namespace {

// The gain request a cell's scan and direct solve take: the limits, log-spaced.
TGainRequest ScanRequest(const TRangeRequest& Request)
{
    TGainRequest Gain;
    Gain.FMin = Request.FMin;
    Gain.FMax = Request.FMax;
    Gain.Points = Request.ScanPoints;
    Gain.Log = true;
    Gain.Ratio = Request.Ratio;
    Gain.Vf = Request.Vf;
    return Gain;
}

void TakeSolve(const TTonSolve& Solve, TRangeCell& Cell)
{
    Cell.Valid = true;
    Cell.Reason.clear();
    Cell.Ton = Solve.Ton;
    Cell.Frequency = Solve.Frequency;
    Cell.VoutSecondary = Solve.VoutSecondary;
    Cell.Point = Solve.Point;
    Cell.Direct = Solve.Direct;
    Cell.Orbit = Solve.Orbit;
}

QString Hertz(Extended Value)
{
    return FormatWithUnit(static_cast<double>(Value), 4, QStringLiteral("Hz"));
}

}  // namespace

namespace {

// V'out at an on-time, the exact periodic solve started from the orbit the
// row found there at the cell before (Newton from a close orbit converges in
// a step or two); cold where there is none or it fails.
Extended VoutAtEnd(srccalc::Simulation& Sim, Extended Ton, Extended Load, const TGainRequest& Gain,
                   TRangeEnds::TEnd& End)
{
    if (End.Known) {
        Sim.Params.Ton = Ton;
        Sim.Start = End.Orbit;
        if (periodicsolve::SolveAtCharge(Sim, srccalc::SwitchingPeriod(Ton, Sim.Params.Toff) * Load, End.Clamp, false).Found) {
            End.Orbit = Sim.Start;
            End.Clamp = Sim.Params.Vout;
            return Gain.OutputBehindRectifier(Sim.Params.Vout);
        }
    }
    // Cold: a load beyond what the tank delivers at this on-time even into
    // 0 V behind the diodes has no orbit, and the steady view's search from the
    // reset start would take many periods to say so.
    const Extended Largest = LargestDeliveredCurrent(Sim, Ton, Gain.Vf);
    if (std::isfinite(Largest) && Load > Largest) {
        End.Known = false;
        return NaNValue();
    }
    const Extended Vout = ExactPointAtTon(Sim, Ton, Load, Gain).VoutSecondary;
    End.Known = std::isfinite(Vout);
    if (End.Known) {
        End.Orbit = Sim.Shown.Start;
        End.Clamp = Sim.Params.Vout;
    }
    return Vout;
}

// V'out just above the solution's on-time (by 1e-5 of it) exceeds the
// target: the exact solve there, from the solution's orbit.
bool RisesWithTon(srccalc::Simulation& Sim, const TTonSolve& Solution, Extended Load, const TGainRequest& Gain,
                  Extended Target)
{
    constexpr Extended Step = 1e-5L;
    Sim.Params.Ton = Solution.Ton * (1 + Step);
    Sim.Start = Solution.Orbit;
    const Extended Clamp = Gain.RectifierClamp(Solution.VoutSecondary);
    if (!periodicsolve::SolveAtCharge(Sim, Sim.Params.SwitchingPeriod() * Load, Clamp, false).Found)
        return false;
    return Gain.OutputBehindRectifier(Sim.Params.Vout) > Target;
}

// The loss budget of the cell's period: one period from its orbit at its
// on-time, with the clamp it was regulated at (the solves after it left the
// engine elsewhere).
TLossBudget CellLosses(srccalc::Simulation& Sim, const TRangeRequest& Request, const TRangeCell& Cell)
{
    if (!Request.Losses.Any()) {
        TLossBudget None;
        None.Reason = QStringLiteral("no loss input is set");
        return None;
    }
    Sim.Params.Ton = Cell.Ton;
    Sim.Params.Vout = ScanRequest(Request).RectifierClamp(Cell.VoutSecondary);
    Sim.Start = Cell.Orbit;
    if (!Sim.RunPeriod()) {
        TLossBudget Failed;
        Failed.Reason = QStringLiteral("the period at the cell's on-time did not run: %1")
                            .arg(QString::fromStdString(Sim.ErrorText));
        return Failed;
    }
    TLossCircuit Circuit;
    Circuit.Vin = Sim.Params.Vin;
    Circuit.Cq1 = Sim.Params.Cq1;
    Circuit.Cq2 = Sim.Params.Cq2;
    Circuit.Lh = Sim.Params.Lh;
    Circuit.R2 = Sim.Params.R2;
    Circuit.Vf = Request.Vf;
    return ComputeLossBudget(Circuit, Request.Losses, Sim.Shown.Intervals, Cell.Point);
}

}  // namespace

TRangeCell RegulatedCell(srccalc::Simulation& Sim, const TRangeRequest& Request, Extended Load,
                         const TRegulatedGuess* Guess, TRangeEnds& Ends)
{
    const TGainRequest Gain = ScanRequest(Request);
    TRangeCell Cell;
    Cell.Ton = Cell.Frequency = Cell.VoutSecondary = Cell.ReachLow = Cell.ReachHigh = NaNValue();
    if (!(TonAt(Sim, Request.FMax) > 0)) {
        Cell.Reason = QStringLiteral("fmax = %1 leaves no on-time beside the dead time").arg(Hertz(Request.FMax));
        return Cell;
    }

    // Without a neighbour, the direct solve starts from the orbit at the
    // engine's own on-time.
    const TTonSolve Direct = SolveTonDirect(Sim, Request.Target, Load, Gain, Guess);
    if (Direct.Found) {
        // Which of possibly several on-times this is: the parity of the
        // crossings between it and each limit. V'out above the target at
        // fmax means an odd number of on-times at higher frequencies (the
        // scan then takes the highest); below it at fmin, an odd number at
        // lower ones. An even number of further crossings on one side (a
        // dip that goes below the target and back) is not seen here.
        const Extended AtFMax = VoutAtEnd(Sim, TonAt(Sim, Request.FMax), Load, Gain, Ends.High);
        const Extended AtFMin = VoutAtEnd(Sim, TonAt(Sim, Request.FMin), Load, Gain, Ends.Low);
        // Where the tank cannot carry the load at fmax (no steady state
        // there), the on-time must at least be where V'out rises with Ton,
        // as on the inductive side of the gain curve's peak.
        const bool HighestFound = std::isfinite(AtFMax) ? AtFMax < Request.Target
                                                        : RisesWithTon(Sim, Direct, Load, Gain, Request.Target);
        if (HighestFound && std::isfinite(AtFMin)) {
            TakeSolve(Direct, Cell);
            Cell.TwoOnTimes = AtFMin < Request.Target;
            Cell.Losses = CellLosses(Sim, Request, Cell);
            return Cell;
        }
    }

    const TTonSolve Scan = SolveTonByScan(Sim, Request.Target, Load, Gain, TBracketChoice::HighestFrequency);
    Cell.ReachLow = Scan.ReachLow;
    Cell.ReachHigh = Scan.ReachHigh;
    if (Scan.Found) {
        TakeSolve(Scan, Cell);
        Cell.TwoOnTimes = Scan.Brackets > 1;
        Cell.Losses = CellLosses(Sim, Request, Cell);
        return Cell;
    }
    if (Scan.Brackets > 0) {
        Cell.Reason = Scan.Error;  // a bracket without a steady state inside
        return Cell;
    }
    const auto Si = [](Extended Value, const QString& Unit) {
        return FormatWithUnit(static_cast<double>(Value), 4, Unit);
    };
    const QString Hz = QStringLiteral("Hz");
    Cell.Reason = std::isfinite(Scan.ReachLow)
                      ? QStringLiteral("out of reach: %1\u2013%2 between %3 and %4")
                            .arg(FormatSI(static_cast<double>(Scan.ReachLow), 4),
                                 Si(Scan.ReachHigh, QStringLiteral("V")),
                                 Si(Request.FMin, Hz), Si(Request.FMax, Hz))
                      : QStringLiteral("out of reach: no stable steady state between %1 and %2")
                            .arg(Si(Request.FMin, Hz), Si(Request.FMax, Hz));
    return Cell;
}

TOperatingRange ComputeOperatingRange(const TSimulationInputs& Engine, const TRangeRequest& Request,
                                      const TPointRun& Run)
{
    TOperatingRange Range;
    Range.Request = Request;
    const std::size_t Rows = Request.Loads.size();
    std::vector<std::vector<TRangeCell>> Computed;
    std::vector<char> Done;
    // The progress counts rows; a row is one point of the runner.
    Range.Complete = RunPoints(
        Rows, Run, [&Engine] { return WorkerSimulation(Engine); },
        [&](std::unique_ptr<srccalc::Simulation>& Sim, std::size_t Row) {
            std::vector<TRangeCell> Cells;
            TRegulatedGuess Guess;
            bool HaveGuess = false;
            TRangeEnds Ends;
            for (const Extended Vin : Request.Vins) {
                // Every row from the same cold start: the caller's parameters.
                Sim->Params = Engine.Params;
                Sim->Start = Engine.Start;
                Sim->Params.Vin = Vin;
                TRangeCell Cell =
                    RegulatedCell(*Sim, Request, Request.Loads[Row], HaveGuess ? &Guess : nullptr, Ends);
                HaveGuess = Cell.Valid;
                if (Cell.Valid)
                    Guess = {Cell.Orbit, Cell.Ton};
                Cells.push_back(std::move(Cell));
            }
            return Cells;
        },
        Computed, Done);
    for (std::size_t Row = 0; Row < Rows; ++Row) {
        if (!Done[Row]) {
            TRangeCell Cancelled;
            Cancelled.Ton = Cancelled.Frequency = Cancelled.VoutSecondary = NaNValue();
            Cancelled.ReachLow = Cancelled.ReachHigh = NaNValue();
            Cancelled.Reason = CancelledReason();
            Computed[Row].assign(Request.Vins.size(), Cancelled);
        }
        for (const TRangeCell& Cell : Computed[Row])
            Range.ScanCells += Done[Row] && !Cell.Direct ? 1 : 0;
    }
    Range.Cells = std::move(Computed);
    return Range;
}

std::vector<TRangeCorner> RangeCorners(const TOperatingRange& Range)
{
    const std::vector<Extended>& Vins = Range.Request.Vins;
    const std::vector<Extended>& Loads = Range.Request.Loads;
    std::vector<TRangeCorner> Corners;
    if (Vins.empty() || Loads.empty())
        return Corners;
    std::size_t Nominal = 0;
    for (std::size_t k = 1; k < Vins.size(); ++k)
        if (std::fabs(Vins[k] - Range.Request.NominalVin) < std::fabs(Vins[Nominal] - Range.Request.NominalVin))
            Nominal = k;
    std::vector<std::size_t> VinIndices{0, Nominal, Vins.size() - 1};
    VinIndices.erase(std::unique(VinIndices.begin(), VinIndices.end()), VinIndices.end());
    std::vector<std::size_t> LoadIndices{0, Loads.size() - 1};
    LoadIndices.erase(std::unique(LoadIndices.begin(), LoadIndices.end()), LoadIndices.end());
    for (const std::size_t v : VinIndices)
        for (const std::size_t l : LoadIndices)
            Corners.push_back({l, v});
    return Corners;
}

std::vector<int> WorstCorners(const TOperatingRange& Range, const std::vector<TRangeCorner>& Corners,
                              const std::vector<TRangeQuantity>& Quantities)
{
    std::vector<int> Worst(Quantities.size(), -1);
    for (std::size_t q = 0; q < Quantities.size(); ++q) {
        Extended WorstValue = 0;
        bool WorstIsHard = false;
        for (std::size_t c = 0; c < Corners.size(); ++c) {
            const TRangeCell& Cell = Range.Cells[Corners[c].Load][Corners[c].Vin];
            if (!Cell.Valid)
                continue;
            const Extended Value = Quantities[q].Value(Cell);
            if (!std::isfinite(Value)) {
                if (!Quantities[q].MissingIsWorst)
                    continue;
                // A valid cell without the figure: a hard turn-on has no margin, the worst of all.
                if (!WorstIsHard) {
                    Worst[q] = static_cast<int>(c);
                    WorstIsHard = true;
                }
                continue;
            }
            if (WorstIsHard)
                continue;
            const bool Worse = Quantities[q].Worst == TWorst::Highest ? Value > WorstValue : Value < WorstValue;
            if (Worst[q] < 0 || Worse) {
                Worst[q] = static_cast<int>(c);
                WorstValue = Value;
            }
        }
    }
    return Worst;
}

}  // namespace srccalc
