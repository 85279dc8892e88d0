// Fixture of the engine tests that need the plot: every interval then shows
// its waveform pieces on a widget of the given size, with the voltage axis
// the window adds.
#pragma once

#include "engine_support.h"

#include "Graph2D.h"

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
        S::Graph = graph.get();
    }
    void TearDown() override
    {
        // The intervals must go while the plot still exists.
        S::ClearStates();
        S::Graph = nullptr;
        graph.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TGraph2D> graph;
    TGraph2D::TAxis* voltageAxis = nullptr;  // owned by graph

private:
    QSize plotSize_;
};

}  // namespace enginetest
