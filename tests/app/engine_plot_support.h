// Fixture of the tests of the plot pieces of intervals: every interval of the
// simulation shows its waveform pieces on a widget of the given size, with
// the voltage axis the window adds.
#pragma once

#include "engine_support.h"

#include "Graph2D.h"
#include "intervalplot.h"

#include <memory>

namespace enginetest {

class EnginePlotTest : public EngineTest {
protected:
    explicit EnginePlotTest(QSize PlotSize) : plotSize_(PlotSize) {}

    void SetUp() override
    {
        EngineTest::SetUp();
        graph = std::make_unique<TGraph2D>(nullptr);
        graph->resize(plotSize_);
        voltageAxis = new TGraph2D::TAxis(1, graph.get());
        plot = std::make_unique<TIntervalPlot>(graph.get());
        sim.Observer = plot.get();
    }
    void TearDown() override
    {
        // The intervals must go while the plot still exists.
        sim.ClearStates();
        sim.Observer = nullptr;
        plot.reset();
        graph.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TGraph2D> graph;
    TGraph2D::TAxis* voltageAxis = nullptr;  // owned by graph
    std::unique_ptr<TIntervalPlot> plot;

private:
    QSize plotSize_;
};

// The plot pieces of an interval made while the plot observed the simulation.
inline TIntervalPieces& PiecesOf(const Interval& s)
{
    return *TIntervalPlot::PiecesOf(s);
}

}  // namespace enginetest
