// An interval the cache lets go is kept for a later position of its kind:
// off the plot while it waits, and back as a new one would come.
#include "engine_plot_support.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace enginetest {
namespace {

class IntervalReuseTest : public EnginePlotTest {
protected:
    IntervalReuseTest() : EnginePlotTest(QSize(400, 200)) {}

    static std::vector<TGraph2D::TRenderObj*> Pieces(const Interval& s)
    {
        const auto all = PiecesOf(s).All();
        return {all.begin(), all.end()};
    }
    static std::vector<TGraph2D::TRenderObj*> Join(const std::vector<TGraph2D::TRenderObj*>& a,
                                                   const std::vector<TGraph2D::TRenderObj*>& b)
    {
        std::vector<TGraph2D::TRenderObj*> all = a;
        all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

TEST_F(IntervalReuseTest, ReleasedIntervalLeavesThePlotAndComesBackAsNew)
{
    SetDefaultPoint(sim, 180);
    const TSwitchState q1 = Key(TSwitchMode::Closed, TSwitchMode::Off, true);
    const TSwitchState open = Key(TSwitchMode::Off, TSwitchMode::Off, false);
    const TSwitchState q2 = Key(TSwitchMode::Off, TSwitchMode::Closed, false);
    ASSERT_TRUE(sim.EnsureState(0, q1));
    ASSERT_TRUE(sim.EnsureState(1, open));
    Interval* const first = sim.Shown.Intervals[0].get();
    Interval* const second = sim.Shown.Intervals[1].get();

    // Used, drawn and changed the way a run and a user could change it.
    sim.Start.I2 = 0.3L;
    first->Calculate(nullptr, RunOf(sim));
    graph->XAxes[0]->Min = 0;
    graph->XAxes[0]->Max = first->TEnd;
    graph->Redraw(nullptr);
    ASSERT_EQ(PiecesOf(*first).FuncI1->Buffer.size(), 400u);
    PiecesOf(*first).FuncIh->Style = TLineStyle::Dotted;
    PiecesOf(*first).FuncVLh->YAxis = graph->YAxes[0];
    PiecesOf(*first).FuncI2->Visible = false;
    PiecesOf(*first).FuncISec->Name = QStringLiteral("renamed");
    graph->XAxes[0]->Caption = QStringLiteral("time");
    ASSERT_NE(PiecesOf(*first).EndMarker->Position, 0);

    // Another kind at its position: off the plot, not destroyed.
    ASSERT_TRUE(sim.EnsureState(0, q2));
    EXPECT_NE(sim.Shown.Intervals[0].get(), first);
    EXPECT_EQ(graph->RenderObjects, Join(Pieces(*second), Pieces(*sim.Shown.Intervals[0])));

    // Its kind asked for elsewhere: the same object, its pieces last, with
    // the settings and state of a new interval.
    ASSERT_TRUE(sim.EnsureState(1, q1));
    ASSERT_EQ(sim.Shown.Intervals[1].get(), first);
    EXPECT_EQ(graph->RenderObjects, Join(Pieces(*sim.Shown.Intervals[0]), Pieces(*first)));
    EXPECT_EQ(first->State, q1);
    EXPECT_EQ(first->NextState, Key(TSwitchMode::Closed, TSwitchMode::Closed, false));
    for (Extended v : {first->TStart, first->TEnd, first->Vcres0, first->Vq2_0, first->Ih0,
                       first->I2_0})
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(first->RectPositive);
    EXPECT_EQ(PiecesOf(*first).FuncIh->Style, TLineStyle::Dashed);
    EXPECT_EQ(PiecesOf(*first).FuncVLh->YAxis, voltageAxis);
    EXPECT_TRUE(PiecesOf(*first).FuncI2->Visible);
    EXPECT_EQ(PiecesOf(*first).FuncISec->Name, "i_sec");
    EXPECT_EQ(graph->XAxes[0]->Caption, "t");
    EXPECT_EQ(PiecesOf(*first).EndMarker->Position, 0);
    EXPECT_EQ(PiecesOf(*first).EndMarker->Style, TLineStyle::Solid);

    // Its old samples are not shown: the widget's own repaint over the same
    // columns asks anew, and the window [0, 0] has a value at column 0 only.
    graph->Redraw(graph.get());
    const TFunctionBuff& samples = PiecesOf(*first).FuncI1->Buffer;
    ASSERT_EQ(samples.size(), 400u);
    EXPECT_FALSE(IsNaNValue(samples[0].Y));
    for (std::size_t j = 1; j < samples.size(); ++j)
        ASSERT_TRUE(IsNaNValue(samples[j].Y)) << j;
}

TEST_F(IntervalReuseTest, RunsThatShiftTheirIntervalsShowEachIntervalOnce)
{
    // The steady-state search moves intervals between positions from one
    // period to the next; every run leaves exactly its own pieces.
    SetDefaultPoint(sim, 180);
    for (int round = 0; round < 4; ++round) {
        sim.Start.I2 = round % 2 ? 0.2L : 0;
        sim.RunPeriod();
        ASSERT_EQ(sim.ErrorText, "");
        std::vector<TGraph2D::TRenderObj*> expected;
        for (const auto& s : sim.Shown.Intervals)
            expected = Join(expected, Pieces(*s));
        std::sort(expected.begin(), expected.end());
        std::vector<TGraph2D::TRenderObj*> shown = graph->RenderObjects;
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected) << round;
    }
    sim.ClearStates();
    EXPECT_TRUE(graph->RenderObjects.empty());
}

TEST_F(IntervalReuseTest, SparesOfAnotherPlotAreNotReusedAndClearStatesEndsThem)
{
    ASSERT_TRUE(sim.EnsureState(0, Key(TSwitchMode::Closed, TSwitchMode::Off, false)));
    ASSERT_TRUE(sim.EnsureState(0, Key(TSwitchMode::Off, TSwitchMode::Off, false)));  // the first one waits

    TGraph2D other;
    other.resize(100, 100);
    TIntervalPlot otherPlot(&other);
    sim.Observer = &otherPlot;
    ASSERT_TRUE(sim.EnsureState(1, Key(TSwitchMode::Closed, TSwitchMode::Off, false)));
    EXPECT_EQ(PiecesOf(*sim.Shown.Intervals[1]).EndMarker->Graph, &other);
    EXPECT_EQ(other.RenderObjects.size(), 8u);
    EXPECT_EQ(graph->RenderObjects.size(), 8u);  // only position 0's interval

    // Everything ends while both plots exist; the plots can go after that.
    sim.ClearStates();
    EXPECT_TRUE(other.RenderObjects.empty());
    EXPECT_TRUE(graph->RenderObjects.empty());
    sim.Observer = plot.get();
    ASSERT_TRUE(sim.EnsureState(0, Key(TSwitchMode::Off, TSwitchMode::Off, false)));
    EXPECT_EQ(PiecesOf(*sim.Shown.Intervals[0]).EndMarker->Graph, graph.get());
}

}  // namespace
}  // namespace enginetest
