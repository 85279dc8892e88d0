/*
 * Writes the members of the batch run's JSON result into an object the caller has already opened
 * on a TJsonWriter. Each writer emits its key and then its value. A figure that could not be
 * computed is written as null, usually with a sibling "..._reason" string. StateOf copies a
 * recompute's result into a TBatchState, and WriteMembers writes that state's common members:
 * parameters, voltages, steady figures, errors, operating point, losses, intervals and the sweep.
 * The gain curves, ZVS map, operating range and Ton solve each get their own section, written from
 * the design results. The state keeps only a pointer to the simulation, so the recompute that
 * StateOf read must outlive every later write.
 */
#include "batchreport.h"

#include "recompute.h"
#include "enginenames.h"
#include "engnotation.h"
#include "jsonwriter.h"


#include <cmath>

namespace srccalc {

namespace {

// Every numeric member goes through here; Name is read as Latin-1.
void Member(TJsonWriter& Json, const char* Name, Extended Value)
{
    Json.Key(QLatin1String(Name));
    Json.Number(Value);
}

// The circuit values are read from Sim.Params, the engine's copy that was simulated, while Iout
// and Vf come from the calculator parameters passed in.
void WriteParams(TJsonWriter& Json, const srccalc::Simulation& Sim, const TCalculatorParams& Params)
{
    Json.Key(QStringLiteral("params"));
    Json.BeginObject();
    Member(Json, "Vin", Sim.Params.Vin);
    Member(Json, "Cq1", Sim.Params.Cq1);
    Member(Json, "Cq2", Sim.Params.Cq2);
    Member(Json, "Cres", Sim.Params.Cres);
    Member(Json, "Ls1", Sim.Params.Ls1);
    Member(Json, "Ls2", Sim.Params.Ls2);
    Member(Json, "Lh", Sim.Params.Lh);
    Member(Json, "R2", Sim.Params.R2);
    Member(Json, "Ratio", Sim.Params.Ratio);
    Member(Json, "Ton", Sim.Params.Ton);
    Member(Json, "Toff", Sim.Params.Toff);
    Member(Json, "Iout", Params.Iout);
    Member(Json, "Vf", Params.Vf);
    Json.EndObject();
}

// One switch's figures as an object under Name; WriteOperatingPoint calls it for "Q1" and "Q2".
void WriteSwitch(TJsonWriter& Json, const char* Name, const TSwitchFigures& Switch)
{
    Json.Key(QLatin1String(Name));
    Json.BeginObject();
    Member(Json, "v_turn_on", Switch.VoltageAtTurnOn);
    Member(Json, "i_turn_on", Switch.CurrentAtTurnOn);
    Member(Json, "i_turn_off", Switch.CurrentAtTurnOff);
    Json.Key(QStringLiteral("zvs"));
    Json.Bool(Switch.ZeroVoltageTurnOn);
    Member(Json, "transition_time", Switch.TransitionTime);
    Member(Json, "zvs_margin", Switch.ZvsMargin);
    Json.EndObject();
}

// The figures the panel beside the plot shows; null when the view has none
// (the load sweep, a failed run), with the reason.
void WriteOperatingPoint(TJsonWriter& Json, const TOperatingPoint& Point)
{
    // When the point is invalid, the key gets null and a sibling "operating_point_reason" follows;
    // that reason member appears only in this case, so readers must test for null first.
    Json.Key(QStringLiteral("operating_point"));
    if (!Point.Valid) {
        Json.Null();
        Json.Key(QStringLiteral("operating_point_reason"));
        Json.String(Point.Reason);
        return;
    }
    Json.BeginObject();
    Member(Json, "frequency", Point.Frequency);
    Member(Json, "period", Point.Period);
    Member(Json, "vout_primary", Point.VoutPrimary);
    Member(Json, "iout_primary", Point.IoutPrimary);
    Member(Json, "vout_secondary", Point.VoutSecondary);
    Member(Json, "iout_secondary", Point.IoutSecondary);
    WriteSwitch(Json, "Q1", Point.Q1);
    WriteSwitch(Json, "Q2", Point.Q2);
    Member(Json, "i1_rms", Point.I1Rms);
    Member(Json, "i1_peak", Point.I1Peak);
    Member(Json, "isec_rms", Point.ISecRms);
    Member(Json, "isec_peak", Point.ISecPeak);
    Member(Json, "vcres_peak", Point.VCresPeak);
    Member(Json, "vlh_peak", Point.VLhPeak);
    // Index 0 of the diode arrays is the positive rectifier and index 1 the negative one.
    Member(Json, "diode_positive_mean", Point.DiodeMean[0]);
    Member(Json, "diode_positive_rms", Point.DiodeRms[0]);
    Member(Json, "diode_negative_mean", Point.DiodeMean[1]);
    Member(Json, "diode_negative_rms", Point.DiodeRms[1]);
    Json.EndObject();
}

// How the steady state shown was found; null for the start-up view.
void WriteSteady(TJsonWriter& Json, const TViewResult& View)
{
    Json.Key(QStringLiteral("steady"));
    if (!View.SteadyShown) {
        Json.Null();
        return;
    }
    const TSteadyFigures& Figures = View.SteadyFigures;
    Json.BeginObject();
    Json.Key(QStringLiteral("method"));
    // "exact" when the steady state was solved exactly, otherwise "periods".
    Json.String(Figures.Exact ? QStringLiteral("exact") : QStringLiteral("periods"));
    Member(Json, "residual", Figures.Residual);
    Member(Json, "charge_error", Figures.ChargeError);
    Member(Json, "contraction", Figures.Contraction);
    // Member only takes Extended, hence the cast of the period count.
    Member(Json, "periods", static_cast<Extended>(Figures.Periods));
    Json.Key(QStringLiteral("notice"));
    Json.String(View.SteadyNotice);
    Json.EndObject();
}

// One object per interval, in the order Sim.Shown.Intervals holds them; the state's text comes
// from Simulation::StateName.
void WriteIntervals(TJsonWriter& Json, const srccalc::Simulation& Sim)
{
    Json.Key(QStringLiteral("intervals"));
    Json.BeginArray();
    for (const auto& Interval : Sim.Shown.Intervals) {
        Json.BeginObject();
        Json.Key(QStringLiteral("state"));
        Json.String(QString::fromStdString(srccalc::Simulation::StateName(Interval->State)));
        Member(Json, "t_start", Interval->TStart);
        Member(Json, "t_end", Interval->TEnd);
        Member(Json, "vcres0", Interval->Vcres0);
        Member(Json, "vq2_0", Interval->Vq2_0);
        Member(Json, "ih0", Interval->Ih0);
        Member(Json, "i2_0", Interval->I2_0);
        Json.Key(QStringLiteral("rect_positive"));
        Json.Bool(Interval->RectPositive);
        Json.EndObject();
    }
    Json.EndArray();
}

// The four loss curves share their x values, the load currents; "i" is
// primary-referred whichever current the plot's axis shows.
// Each term in W (null: its inputs are not set), their total, the output,
// tank and input power, the efficiency and the core's flux density in T.
void WriteLosses(TJsonWriter& Json, const TLossBudget& Losses)
{
    // Same convention as the operating point: null plus "losses_reason" when the budget is
    // invalid.
    Json.Key(QStringLiteral("losses"));
    if (!Losses.Valid) {
        Json.Null();
        Json.Key(QStringLiteral("losses_reason"));
        Json.String(Losses.Reason);
        return;
    }
    Json.BeginObject();
    Member(Json, "conduction_q1", Losses.ConductionQ1);
    Member(Json, "conduction_q2", Losses.ConductionQ2);
    Member(Json, "turn_on_q1", Losses.TurnOnQ1);
    Member(Json, "turn_on_q2", Losses.TurnOnQ2);
    Member(Json, "turn_off_q1", Losses.TurnOffQ1);
    Member(Json, "turn_off_q2", Losses.TurnOffQ2);
    // The two clamp flags are written as booleans between the numeric terms.
    Json.Key(QStringLiteral("turn_off_clamped_q1"));
    Json.Bool(Losses.TurnOffClampedQ1);
    Json.Key(QStringLiteral("turn_off_clamped_q2"));
    Json.Bool(Losses.TurnOffClampedQ2);
    Member(Json, "r1", Losses.R1);
    Member(Json, "r2", Losses.R2);
    Member(Json, "esr", Losses.Esr);
    // Index 0 is the positive rectifier and index 1 the negative one, as for the diode figures.
    Member(Json, "rectifier_positive", Losses.Rectifier[0]);
    Member(Json, "rectifier_negative", Losses.Rectifier[1]);
    Member(Json, "rectifier_vf", Losses.RectifierVf);
    Member(Json, "core", Losses.Core);
    Member(Json, "total", Losses.Total);
    Member(Json, "output_power", Losses.OutputPower);
    Member(Json, "tank_power", Losses.TankPower);
    Member(Json, "input_power", Losses.InputPower);
    Member(Json, "efficiency", Losses.Efficiency);
    Member(Json, "delta_b", Losses.DeltaB);
    Member(Json, "b_peak", Losses.BPeak);
    Json.EndObject();
}

// One object per sweep point, in the sweep's order; an empty sweep gives an empty array.
void WriteSweep(TJsonWriter& Json, const TViewResult& View)
{
    Json.Key(QStringLiteral("sweep"));
    Json.BeginArray();
    for (const TSweepPoint& Point : View.Sweep) {
        Json.BeginObject();
        Member(Json, "i", Point.Iout);
        Member(Json, "vout", Point.Vout);
        Member(Json, "von_max", Point.VOnMax);
        Member(Json, "ion_max", Point.IOnMax);
        Member(Json, "ioff_max", Point.IOffMax);
        // A point whose losses are neither valid nor explained by a reason gets no "losses" key at
        // all, rather than null.
        if (Point.Losses.Valid || !Point.Losses.Reason.isEmpty())
            WriteLosses(Json, Point.Losses);
        Json.EndObject();
    }
    Json.EndArray();
}

}  // namespace

namespace {

// An empty vector still writes the key with [].
void Numbers(TJsonWriter& Json, const char* Name, const std::vector<Extended>& Values)
{
    Json.Key(QLatin1String(Name));
    Json.BeginArray();
    for (const Extended Value : Values)
        Json.Number(Value);
    Json.EndArray();
}

// One array per load, one element per frequency: Write(Point) of each.
template <class TRows, class TWrite>
void PointTable(TJsonWriter& Json, const char* Name, const TRows& Rows, TWrite&& Write)
{
    // Write must emit exactly one JSON value per point, or the inner arrays stop lining up with
    // the grid; an inner array is as long as its row.
    Json.Key(QLatin1String(Name));
    Json.BeginArray();
    for (const auto& Row : Rows) {
        Json.BeginArray();
        for (const auto& Point : Row)
            Write(Point);
        Json.EndArray();
    }
    Json.EndArray();
}

// The grid both the gain curves and the ZVS map are computed on, the loads
// on the side Display shows.
void GridMembers(TJsonWriter& Json, const TDesignGrid& Grid, const TDesignDisplay& Display, Extended Ratio)
{
    // Frequencies are written unchanged, but each load passes through ShownLoad so the numbers are
    // on the side Display chooses; "loads_side" picks LoadsSideNames[1] for the secondary side and
    // [0] otherwise.
    Member(Json, "series_resonance", Grid.SeriesResonance);
    Numbers(Json, "frequencies", Grid.Frequencies);
    std::vector<Extended> Loads;
    for (const Extended Load : Grid.Loads)
        Loads.push_back(ShownLoad(Load, Display, Ratio));
    Numbers(Json, "loads", Loads);
    Json.Key(QStringLiteral("loads_side"));
    Json.String(QLatin1String(LoadsSideNames[Display.LoadsSecondary ? 1 : 0]));
}

QString FamilyName(TGainFamily Family)
{
    // The enumerator's value indexes GainFamilyNames, so that table must follow the enum's order.
    return QLatin1String(GainFamilyNames[static_cast<std::size_t>(Family)]);
}

// {"frequency", "vout_secondary", "normalised"} of a point of a curve at Vin.
void MarkedPoint(TJsonWriter& Json, Extended Frequency, Extended Vout, Extended Ratio, Extended Vin)
{
    // A marker with a non-finite frequency or voltage, such as a curve without a peak, is written
    // as null instead of an object.
    if (!std::isfinite(Frequency) || !std::isfinite(Vout)) {
        Json.Null();
        return;
    }
    Json.BeginObject();
    Member(Json, "frequency", Frequency);
    Member(Json, "vout_secondary", Vout);
    Member(Json, "normalised", NormalisedGain(Vout, Ratio, Vin));
    Json.EndObject();
}

}  // namespace

// Every table is shaped like Curves.Points: one inner array per curve, one value per frequency.
// The family decides which extra members follow, and the display options add the normalised and
// relative-frequency arrays.
void TBatchReport::WriteGain(TJsonWriter& Json, const TGainCurves& Curves, const TDesignDisplay& Display)
{
    const auto Table = [&Json, &Curves](const char* Name, auto&& Write) {
        PointTable(Json, Name, Curves.Points, Write);
    };
    Json.Key(QStringLiteral("gain"));
    Json.BeginObject();
    GridMembers(Json, Curves, Display, Curves.Ratio);
    Table("exact", [&Json](const TGainPoint& Point) { Json.Number(Point.VoutSecondary); });
    Table("fha", [&Json](const TGainPoint& Point) { Json.Number(Point.FhaSecondary); });
    // null where there is no steady state to switch in
    Table("zvs", [&Json](const TGainPoint& Point) {
        // The ZVS flag is only meaningful where the exact V'out is finite; elsewhere it is null.
        if (std::isfinite(Point.VoutSecondary))
            Json.Bool(Point.Zvs);
        else
            Json.Null();
    });
    Table("v_turn_on", [&Json](const TGainPoint& Point) { Json.Number(Point.VTurnOnMax); });
    Table("reasons", [&Json](const TGainPoint& Point) { Json.String(Point.Reason); });

    Json.Key(QStringLiteral("family"));
    Json.String(FamilyName(Curves.Family));
    // Only the resistance family adds the resistances, their q values and a per-point load table
    // converted by ShownLoad.
    if (Curves.Family == TGainFamily::Resistance) {
        Numbers(Json, "resistances", Curves.Resistances);
        Numbers(Json, "q", Curves.Qualities);
        Table("iout", [&](const TGainPoint& Point) { Json.Number(ShownLoad(Point.Iout, Display, Curves.Ratio)); });
    }
    if (Curves.Family == TGainFamily::Vin)
        Numbers(Json, "vins", Curves.Vins);
    // This reads Curves.Vins[c] for each curve c, so Vins must have an entry for every row of
    // Points whenever the normalised display is asked for.
    if (Display.Normalised) {
        // Each curve at its own Vin.
        const auto Normalised = [&](const char* Name, Extended TGainPoint::* Vout) {
            Json.Key(QString::fromLatin1(Name));
            Json.BeginArray();
            for (std::size_t c = 0; c < Curves.Points.size(); ++c) {
                Json.BeginArray();
                for (const TGainPoint& Point : Curves.Points[c])
                    Json.Number(NormalisedGain(Point.*Vout, Curves.Ratio, Curves.Vins[c]));
                Json.EndArray();
            }
            Json.EndArray();
        };
        Normalised("normalised", &TGainPoint::VoutSecondary);
        Normalised("fha_normalised", &TGainPoint::FhaSecondary);
    }
    // Each frequency divided by the series resonance; for example, 150 kHz over a 100 kHz
    // resonance gives 1.5.
    if (Display.RelativeFrequency) {
        std::vector<Extended> Ratios;
        for (const Extended f : Curves.Frequencies)
            Ratios.push_back(f / Curves.SeriesResonance);
        Numbers(Json, "frequency_ratio", Ratios);
    }

    Json.Key(QStringLiteral("markers"));
    Json.BeginObject();
    Json.Key(QStringLiteral("operating_point"));
    // The operating marker is normalised at the operating Vin from Display.
    MarkedPoint(Json, Display.OperatingFrequency, Display.OperatingVout, Curves.Ratio, Display.OperatingVin);
    Json.Key(QStringLiteral("target"));
    // A non-finite target means none was set, and it is written as null.
    if (std::isfinite(Display.Target)) {
        Json.BeginObject();
        Member(Json, "vout_secondary", Display.Target);
        Member(Json, "normalised", NormalisedGain(Display.Target, Curves.Ratio, Display.OperatingVin));
        Json.EndObject();
    } else {
        Json.Null();
    }
    Json.Key(QStringLiteral("peaks"));
    Json.BeginArray();
    // One peak entry per element of Marks, normalised with that curve's Vins[c]; absent peaks
    // become null through MarkedPoint.
    for (std::size_t c = 0; c < Curves.Marks.size(); ++c)
        MarkedPoint(Json, Curves.Marks[c].PeakFrequency, Curves.Marks[c].PeakVout, Curves.Ratio, Curves.Vins[c]);
    Json.EndArray();
    Json.Key(QStringLiteral("capacitive_boundary"));
    Json.BeginArray();
    for (std::size_t c = 0; c < Curves.Marks.size(); ++c)
        MarkedPoint(Json, Curves.Marks[c].CapacitiveFrequency, Curves.Marks[c].CapacitiveVout, Curves.Ratio,
                    Curves.Vins[c]);
    Json.EndArray();
    Json.EndObject();
    // The first EndObject closes "markers", the second closes "gain".
    Json.EndObject();
}

// Laid out like the gain section on the same grid; here the ZVS flag is null when the point is not
// Valid, rather than when its voltage is not finite.
void TBatchReport::WriteZvsMap(TJsonWriter& Json, const TZvsMap& Map, const TDesignDisplay& Display)
{
    const auto Table = [&Json, &Map](const char* Name, auto&& Write) {
        PointTable(Json, Name, Map.Points, Write);
    };
    Json.Key(QStringLiteral("zvs_map"));
    Json.BeginObject();
    GridMembers(Json, Map, Display, Map.Ratio);
    Table("v_turn_on", [&Json](const TZvsPoint& Point) { Json.Number(Point.VTurnOn); });
    Table("time_margin", [&Json](const TZvsPoint& Point) { Json.Number(Point.TimeMargin); });
    // null where there is no steady state to switch in
    Table("zvs", [&Json](const TZvsPoint& Point) {
        if (Point.Valid)
            Json.Bool(Point.Zvs);
        else
            Json.Null();
    });
    Table("vout_secondary", [&Json](const TZvsPoint& Point) { Json.Number(Point.VoutSecondary); });
    Table("reasons", [&Json](const TZvsPoint& Point) { Json.String(Point.Reason); });
    Json.EndObject();
}

void TBatchReport::WriteRange(TJsonWriter& Json, const TOperatingRange& Range)
{
    const TRangeRequest& Request = Range.Request;
    const auto Table = [&Json, &Range](const QString& Name, auto&& Write) {
        // The UTF-8 temporary lives until the end of this full expression, so the pointer stays
        // valid while PointTable writes the key.
        PointTable(Json, Name.toUtf8().constData(), Range.Cells, Write);
    };
    // A boolean for valid cells and null for cells without a solution.
    const auto Flag = [&Json](bool Valid, bool Value) {
        if (Valid)
            Json.Bool(Value);
        else
            Json.Null();
    };
    // A cell counts as ZVS only when both Q1 and Q2 turn on at zero voltage.
    const auto Zvs = [](const TRangeCell& Cell) {
        return Cell.Point.Q1.ZeroVoltageTurnOn && Cell.Point.Q2.ZeroVoltageTurnOn;
    };
    Json.Key(QStringLiteral("range"));
    Json.BeginObject();
    Member(Json, "target", Request.Target);
    Member(Json, "fmin", Request.FMin);
    Member(Json, "fmax", Request.FMax);
    Numbers(Json, "vins", Request.Vins);
    Numbers(Json, "loads", Request.Loads);
    Member(Json, "nominal_vin", Request.NominalVin);
    Member(Json, "nominal_load", Request.NominalLoad);
    Json.Key(QStringLiteral("complete"));
    Json.Bool(Range.Complete);
    Table(QStringLiteral("ton"), [&Json](const TRangeCell& Cell) { Json.Number(Cell.Ton); });
    Table(QStringLiteral("vout_secondary"), [&Json](const TRangeCell& Cell) { Json.Number(Cell.VoutSecondary); });
    // The request decides which quantity tables appear; each is named by its Key, and invalid
    // cells get NaN.
    const std::vector<TRangeQuantity> Quantities = RangeQuantitiesOf(Request);
    for (const TRangeQuantity& Quantity : Quantities)
        Table(Quantity.Key, [&Json, &Quantity](const TRangeCell& Cell) {
            Json.Number(Cell.Valid ? Quantity.Value(Cell) : NaNValue());
        });
    Table(QStringLiteral("zvs"), [&](const TRangeCell& Cell) { Flag(Cell.Valid, Zvs(Cell)); });
    Table(QStringLiteral("two_on_times"), [&](const TRangeCell& Cell) { Flag(Cell.Valid, Cell.TwoOnTimes); });
    // The reach figures are the reverse of the others: only invalid cells carry numbers, and valid
    // cells get NaN.
    Table(QStringLiteral("reach_low"), [&Json](const TRangeCell& Cell) { Json.Number(Cell.Valid ? NaNValue() : Cell.ReachLow); });
    Table(QStringLiteral("reach_high"), [&Json](const TRangeCell& Cell) { Json.Number(Cell.Valid ? NaNValue() : Cell.ReachHigh); });
    Table(QStringLiteral("reasons"), [&Json](const TRangeCell& Cell) { Json.String(Cell.Reason); });
    // How each cell was found: the direct solve from its neighbour (or from
    // the on-time of the file, at a row's start), or the scan.
    Table(QStringLiteral("direct"), [&](const TRangeCell& Cell) { Flag(Cell.Valid, Cell.Direct); });
    // ScanCells is cast because Member only takes Extended.
    Member(Json, "scan_cells", static_cast<Extended>(Range.ScanCells));

    // Worst holds, for each quantity in order, the index of the corner where it is worst; the loop
    // below matches those indices against c.
    const std::vector<TRangeCorner> Corners = RangeCorners(Range);
    const std::vector<int> Worst = WorstCorners(Range, Corners, Quantities);
    Json.Key(QStringLiteral("corners"));
    Json.BeginArray();
    for (std::size_t c = 0; c < Corners.size(); ++c) {
        // Cells are indexed [load][vin]: rows are loads and columns are input voltages.
        const TRangeCell& Cell = Range.Cells[Corners[c].Load][Corners[c].Vin];
        Json.BeginObject();
        Member(Json, "vin", Request.Vins[Corners[c].Vin]);
        Member(Json, "load", Request.Loads[Corners[c].Load]);
        Member(Json, "ton", Cell.Ton);
        for (const TRangeQuantity& Quantity : Quantities)
            Member(Json, Quantity.Key.toUtf8().constData(), Cell.Valid ? Quantity.Value(Cell) : NaNValue());
        Json.Key(QStringLiteral("zvs"));
        Flag(Cell.Valid, Zvs(Cell));
        Json.Key(QStringLiteral("reason"));
        Json.String(Cell.Reason);
        // The figures whose worst value over the corners is this corner's.
        Json.Key(QStringLiteral("worst"));
        Json.BeginArray();
        // A corner may list no quantity or several.
        for (std::size_t q = 0; q < Worst.size(); ++q)
            if (Worst[q] == static_cast<int>(c))
                Json.String(Quantities[q].Key);
        Json.EndArray();
        Json.EndObject();
    }
    Json.EndArray();
    Json.EndObject();
}

// The target is always written. On failure only the error string follows it; on success the
// on-time, frequency, V'out and the operating point follow, and that point may itself be null with
// a reason.
void TBatchReport::WriteTonSolve(TJsonWriter& Json, const TTonSolve& Solve, Extended Target)
{
    Json.Key(QStringLiteral("solve_ton"));
    Json.BeginObject();
    Member(Json, "target", Target);
    if (!Solve.Found) {
        Json.Key(QStringLiteral("error"));
        Json.String(Solve.Error);
        Json.EndObject();
        return;
    }
    Member(Json, "ton", Solve.Ton);
    Member(Json, "frequency", Solve.Frequency);
    Member(Json, "vout_secondary", Solve.VoutSecondary);
    WriteOperatingPoint(Json, Solve.Point);
    Json.EndObject();
}

// The state's Sim points into Model, so the state is usable only while Model lives;
// VoutSecondaryGiven is not set here and keeps whatever TBatchState defaults it to.
TBatchState TBatchReport::StateOf(const TRecompute& Model)
{
    const TRecomputeResult& Result = Model.Result();
    TBatchState State;
    State.Sim = &Model.Sim();
    State.Params = Result.Params;
    State.View = Result.View;
    State.OperatingPoint = Result.OperatingPoint;
    State.Losses = Result.Losses;
    State.CurrentGiven = Result.Request.CurrentGiven;
    return State;
}

// Writes the members shared by every view; State.Sim must not be null.
void TBatchReport::WriteMembers(TJsonWriter& Json, const TBatchState& State, TBatchView View)
{
    Json.Key(QStringLiteral("view"));
    Json.String(TBatchOptions::ViewName(View));
    const srccalc::Simulation& Sim = *State.Sim;
    WriteParams(Json, Sim, State.Params);

    Member(Json, "vout", Sim.Params.Vout);
    // The estimate is written only for the steady view with the current given, and is NaN
    // otherwise.
    const Extended VoutEstimate = State.View.VoutEstimate;
    // Only the steady view with the current given searches the voltage.
    Member(Json, "vout_estimate",
           View == TBatchView::Steady && State.CurrentGiven ? VoutEstimate : NaNValue());
    // What the secondary-side field shows, at full precision: the found
    // voltage behind the diodes, or the given one as read from the field
    // the user types in.
    const bool Searched = (View == TBatchView::Steady || View == TBatchView::Gain ||
                           View == TBatchView::Zvs) &&
                          State.CurrentGiven;
    // The estimate less the rectifier drop, referred through the ratio; for example, an estimate
    // of 40 V, a drop of 2 V and a ratio of 4 give (40 − 2) / 4 = 9.5 V. A non-finite estimate
    // gives NaN, and views that search nothing write the given value instead.
    Member(Json, "vout_secondary",
           Searched ? (std::isfinite(VoutEstimate)
                           ? (VoutEstimate - RectifierDrop(Sim.Params.Ratio, State.Params.Vf)) / Sim.Params.Ratio
                           : NaNValue())
                    : State.VoutSecondaryGiven);

    Member(Json, "von_max", Sim.Shown.VOnMax);
    Member(Json, "ion_max", Sim.Shown.IOnMax);
    Member(Json, "ioff_max", Sim.Shown.IOffMax);
    Member(Json, "q_out", Sim.Shown.QOut);
    Member(Json, "q_res", Sim.Shown.QRes);
    // The output current the period shown really carries, q_out/T.
    Member(Json, "iout", Sim.Shown.QOut / Sim.Params.SwitchingPeriod());
    WriteSteady(Json, State.View);
    Json.Key(QStringLiteral("error"));
    Json.String(QString::fromStdString(Sim.ErrorText));
    Json.Key(QStringLiteral("params_invalid"));
    Json.Bool(Sim.ParamsInvalid);
    Json.Key(QStringLiteral("input_errors"));
    Json.BeginArray();
    // One name per parameter in error; the array is empty when every input was read.
    for (const QString& Name : State.Params.ErrorNames())
        Json.String(Name);
    Json.EndArray();

    WriteOperatingPoint(Json, State.OperatingPoint);
    // The losses key is written only when some loss input is set; otherwise it is absent, not
    // null.
    if (State.Params.Losses.Any())
        WriteLosses(Json, State.Losses);
    WriteIntervals(Json, Sim);
    // The per-load sweep appears only in the losses view.
    if (View == TBatchView::Losses)
        WriteSweep(Json, State.View);
}

}  // namespace srccalc
