// From intervals to plot pieces: the seven waveform pieces and the end
// marker of every interval of one Simulation, on one plot widget.
#pragma once

#include "Graph2D.h"
#include "PlotBoundedFunction.h"
#include "enginenames.h"
#include "intervalobserver.h"
#include "numbertype.h"

#include <array>
#include <memory>

namespace srccalc {

// Evaluates one waveform of one interval object at an absolute time, inside
// the interval's window [TStart, TEnd] (both ends included, so neighbouring
// intervals meet at their common instant) and yields the no-value marker
// outside it. The window is read through references at every call, so a
// recalculated interval needs no new function object.
class TPFunction : public IBoundedFunction {
public:
    using TEval = Extended (srccalc::Interval::*)(Extended) const;

    TPFunction(TEval Eval, const srccalc::Interval& Object, const Extended& TStart, const Extended& TEnd)
        : Eval(Eval), Object(Object), PTStart(TStart), PTEnd(TEnd)
    {
    }

    Extended Value(Extended x) const override;
    // The interval's window [TStart, TEnd] as it is now.
    void ValueRange(Extended& Lo, Extended& Hi) const override;

private:
    const TEval Eval;
    const srccalc::Interval& Object;
    const Extended& PTStart;
    const Extended& PTEnd;
};

// The plot pieces of one interval, kept with it: destroying them removes them
// from the plot.
class TIntervalPieces : public srccalc::IntervalAttachment {
public:
    ~TIntervalPieces() override;

    // The interval's pieces of the seven waveforms, in this order on the plot,
    // and the vertical marker at its end.
    std::unique_ptr<TGraph2D::TFunction> FuncI1, FuncIh, FuncI2, FuncVLh, FuncVMid, FuncVCres, FuncISec;
    std::unique_ptr<TGraph2D::TBar> EndMarker;

    // All eight, in their order on the plot.
    std::array<TGraph2D::TRenderObj*, 8> All() const;
};

// Makes the pieces of every interval a Simulation creates while this is its
// Observer, and keeps them in step with the intervals: a spare interval's
// pieces leave the plot (keeping their sample caches) and come back when the
// interval is reused.
class TIntervalPlot : public srccalc::IntervalObserver {
public:
    explicit TIntervalPlot(TGraph2D* Graph) : Graph(Graph) {}

    TGraph2D* const Graph;

    void IntervalCreated(srccalc::Interval& Made) override;
    void IntervalCalculated(srccalc::Interval& Calculated) override;
    void IntervalReleased(srccalc::Interval& Spare) override;
    void IntervalReused(srccalc::Interval& Reused) override;

    // The pieces of an interval, null when it has none (made without a plot).
    static TIntervalPieces* PiecesOf(const srccalc::Interval& Shown);

    // Shows or hides the plot pieces of the last run's intervals; they stay
    // in the cache, with their results. A view that shows other curves
    // hides them, so that they neither draw nor widen "auto zoom".
    static void ShowStatesOnPlot(const srccalc::Simulation& Sim, bool Visible);

private:
    // Names, axes, styles and the empty sample caches of a new piece.
    void InitPlotPieces(TIntervalPieces& Pieces) const;
};

}  // namespace srccalc
