/*
 * Draws the load sweep's losses on a plot of their own. Four lines on the watt axis stack the loss
 * terms in cumulative sums, and a dashed efficiency line goes on a second, percent axis. Show
 * refills all of them from a sweep and rescales the vertical axes to the new data, and Stacked
 * turns one loss budget into the four sums. A point with an invalid budget becomes a gap in every
 * line.
 */
#include "losschart.h"

#include "PlotAxis.h"
#include "PlotLine.h"

namespace srccalc {

namespace {

// A term left out of the budget arrives as NaN and adds nothing, so one missing term does not
// blank the whole sum.
Extended Term(Extended x) { return IsNaNValue(x) ? 0 : x; }

}  // namespace

TLossChart::TLossChart(QWidget* Parent)
{
    Plot = new TGraph2D(Parent);
    Plot->YAxes[0]->Caption = QStringLiteral("loss [W]");
    Plot->YAxes[0]->Unit = QStringLiteral("W");
    // Axis index 1 becomes YAxes[1]. Its large CrossValue matches the voltage axis that the main
    // window draws at the plot's right edge.
    auto* Percent = new TGraph2D::TAxis(1, Plot);
    Percent->Color = 0x008000;
    Percent->CrossValue = 1e10L;
    Percent->Caption = QStringLiteral("efficiency [%]");
    Percent->Unit = QStringLiteral("%");

    const char* Names[] = {"switches", "+ R1, R2, ESR", "+ rectifier", "+ core = total"};
    const std::uint32_t Colors[] = {0x0000C0, 0xC00000, 0x008080, 0x000000};
    // The layers keep the plot's first vertical axis, which is in watts. Their colours are their
    // own, because the axis colour would make all four look alike.
    for (std::size_t i = 0; i < Layers.size(); ++i) {
        Layers[i] = new TGraph2D::TLine(Plot);
        Layers[i]->Name = QLatin1String(Names[i]);
        Layers[i]->OwnColor = true;
        Layers[i]->Color = Colors[i];
        Layers[i]->AutoRange = true;
    }
    Efficiency = new TGraph2D::TLine(Plot);
    Efficiency->Name = QStringLiteral("efficiency");
    Efficiency->YAxis = Percent;
    Efficiency->Style = TLineStyle::Dashed;
    Efficiency->AutoRange = true;
    Plot->XAxes[0]->Unit = QStringLiteral("A");
}

// Worked example: switches 2 W, R1+R2+ESR 1 W, both rectifier terms NaN and core 0.5 W give the
// sums 2, 3, 3 and 3.5 W. The last sum is the total.
std::array<Extended, 4> TLossChart::Stacked(const TLossBudget& L)
{
    std::array<Extended, 4> Sums{};
    Sums[0] = Term(L.ConductionQ1) + Term(L.ConductionQ2) + Term(L.TurnOnQ1) + Term(L.TurnOnQ2) +
              Term(L.TurnOffQ1) + Term(L.TurnOffQ2);
    Sums[1] = Sums[0] + Term(L.R1) + Term(L.R2) + Term(L.Esr);
    Sums[2] = Sums[1] + Term(L.Rectifier[0]) + Term(L.Rectifier[1]);
    Sums[3] = Sums[2] + Term(L.Core);
    return Sums;
}

void TLossChart::Show(const std::vector<TSweepPoint>& Sweep, bool SecondaryLoad, Extended Ratio, Extended LoadEnd)
{
    Efficiency->Points.clear();
    for (TGraph2D::TLine* Layer : Layers)
        Layer->Points.clear();
    for (const TSweepPoint& Point : Sweep) {
        // A point without a budget (no steady state, no output) lifts the pen.
        const Extended Load = SecondaryLoad ? Point.Iout * Ratio : Point.Iout;
        // An invalid budget puts NaN into every layer at this load, which breaks the lines there
        // instead of drawing zero.
        const bool Shown = Point.Losses.Valid;
        const std::array<Extended, 4> Sums = Stacked(Point.Losses);
        for (std::size_t i = 0; i < Layers.size(); ++i)
            Layers[i]->Points.push_back({Load, Shown ? Sums[i] : NaNValue()});
        // Efficiency is kept as a fraction and shown in percent, so 0.95 is drawn at 95.
        const bool Rated = Shown && !IsNaNValue(Point.Losses.Efficiency);
        Efficiency->Points.push_back({Load, Rated ? 100 * Point.Losses.Efficiency : NaNValue()});
    }
    Plot->XAxes[0]->Title = SecondaryLoad ? QStringLiteral("load current Iout (secondary side)")
                                          : QStringLiteral("load current I'out (primary-referred)");
    // The horizontal range is fixed by the caller's LoadEnd rather than by the data, so the chart
    // lines up with the sweep above it.
    Plot->XAxes[0]->Min = 0;
    Plot->XAxes[0]->Max = LoadEnd;
    // The first Redraw gathers the data range that Autoscale needs. The second draws with the new
    // scales.
    Plot->Redraw(nullptr);  // gathers the data range of every vertical axis
    for (TGraph2D::TAxis* Axis : Plot->YAxes)
        Axis->Autoscale();
    Plot->Redraw(nullptr);
}

}  // namespace srccalc
