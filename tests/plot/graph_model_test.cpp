/*
 * Tests of the plot widget's model that need no pixel checks: the state of a new widget, how axes
 * and drawables join their lists, deletion order, the rounding helper, mapping between values and
 * pixels in both directions, autoscaling and tick spacing. Each test builds its own TGraph2D on
 * the stack and leaves the axes and drawables it creates with new to that widget, deleting one
 * only where the deletion itself is under test.
 */
#include "Graph2D.h"
#include "engnotation.h"
#include "plot_test_support.h"

#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace srccalc;

namespace {

TEST(Graph2DModel, NewWidgetDefaults)
{
    TGraph2D graph;
    ASSERT_EQ(graph.XAxes.size(), 1u);
    ASSERT_EQ(graph.YAxes.size(), 1u);
    for (const TGraph2D::TAxis* axis : {graph.XAxes[0], graph.YAxes[0]}) {
        EXPECT_EQ(axis->Graph, &graph);
        EXPECT_EQ(axis->Min, -1);
        EXPECT_EQ(axis->Max, 1);
        EXPECT_EQ(axis->Color, 0u);
        EXPECT_EQ(axis->CrossValue, 0);
        EXPECT_TRUE(axis->Caption.isEmpty());
    }
    EXPECT_FALSE(graph.XAxes[0]->IsVertical());
    EXPECT_TRUE(graph.YAxes[0]->IsVertical());
    EXPECT_TRUE(graph.RenderObjects.empty());
    EXPECT_FALSE(graph.Dragging);
    EXPECT_EQ(graph.DashPhase, 0);
    // The key timer fires every 40 ms but is created stopped.
    EXPECT_EQ(graph.KeyTimer->interval(), 40);
    EXPECT_FALSE(graph.KeyTimer->isActive());
    EXPECT_TRUE(graph.KeyEdit->isReadOnly());
    EXPECT_EQ(graph.KeyEdit->parentWidget(), &graph);
    // The read-only key edit is a child of the widget, placed at y = -100, above its top edge.
    EXPECT_EQ(graph.KeyEdit->y(), -100);
}

TEST(Graph2DModel, AxesJoinTheirListByKind)
{
    TGraph2D graph;
    // Kind 1 appends to YAxes and kinds 0 and 2 to XAxes, each after the axes already there. The
    // constructor does the registering, so no other call is needed.
    auto* y2 = new TGraph2D::TAxis(1, &graph);
    auto* x2 = new TGraph2D::TAxis(0, &graph);
    auto* x3 = new TGraph2D::TAxis(2, &graph);
    ASSERT_EQ(graph.YAxes.size(), 2u);
    ASSERT_EQ(graph.XAxes.size(), 3u);
    EXPECT_EQ(graph.YAxes[1], y2);
    EXPECT_EQ(graph.XAxes[1], x2);
    EXPECT_EQ(graph.XAxes[2], x3);
}

TEST(Graph2DModel, DrawablesRegisterOnThePrimaryAxes)
{
    TGraph2D graph;
    auto* line = new TGraph2D::TLine(&graph);
    auto* fn = new TGraph2D::TFunction(&graph, std::make_unique<LinearPiece>(1, 0));
    auto* bar = new TGraph2D::TBar(&graph, 1);
    // Construction alone appends each drawable to RenderObjects in creation order, whatever its
    // type.
    ASSERT_EQ(graph.RenderObjects.size(), 3u);
    EXPECT_EQ(graph.RenderObjects[0], line);
    EXPECT_EQ(graph.RenderObjects[1], fn);
    EXPECT_EQ(graph.RenderObjects[2], bar);
    // Each drawable starts visible and bound to the widget's first X and Y axes. Any other axis
    // must be assigned afterwards.
    for (const TGraph2D::TRenderObj* obj : graph.RenderObjects) {
        EXPECT_EQ(obj->Graph, &graph);
        EXPECT_EQ(obj->XAxis, graph.XAxes[0]);
        EXPECT_EQ(obj->YAxis, graph.YAxes[0]);
        EXPECT_TRUE(obj->Visible);
    }
    EXPECT_FALSE(line->AutoRange);
    EXPECT_TRUE(line->Points.empty());
    EXPECT_EQ(line->Style, TLineStyle::Solid);
    EXPECT_TRUE(fn->Name.isEmpty());
    EXPECT_TRUE(fn->Buffer.empty());
    EXPECT_EQ(fn->Style, TLineStyle::Solid);
    EXPECT_EQ(bar->Kind, 1);
    EXPECT_EQ(bar->Position, 0);
    EXPECT_EQ(bar->Style, TLineStyle::Solid);
}

TEST(Graph2DModel, OwnershipAndDestructionOrder)
{
    std::string log;
    // Captured by reference so that the probes can record what the widget still holds at the
    // moment each function object is destroyed.
    std::size_t axesAlive = 0;
    {
        TGraph2D graph;
        new TGraph2D::TAxis(1, &graph);
        auto probe = [&](char tag) {
            return std::make_unique<DestructionProbe>([&log, &axesAlive, &graph, tag] {
                log += tag;
                // One X axis plus the two Y axes gives the expected 3 only if the axes outlive the
                // drawables.
                axesAlive = graph.XAxes.size() + graph.YAxes.size();
            });
        };
        new TGraph2D::TFunction(&graph, probe('a'));
        auto* b = new TGraph2D::TFunction(&graph, probe('b'));
        // The bar has no probe, so it adds no letter to the log. It marks the slot that must move
        // up to index 1.
        new TGraph2D::TBar(&graph, 0);
        new TGraph2D::TFunction(&graph, probe('c'));
        new TGraph2D::TFunction(&graph, probe('d'));

        // Deleting one from the middle takes its function object along and
        // keeps the others in order.
        delete b;
        EXPECT_EQ(log, "b");
        ASSERT_EQ(graph.RenderObjects.size(), 4u);
        EXPECT_NE(dynamic_cast<TGraph2D::TBar*>(graph.RenderObjects[1]), nullptr);
    }
    // The widget deletes what is left, last first, while its axes still exist.
    EXPECT_EQ(log, "bdca");
    // Written by the last probe to run, 'a', which belongs to the first drawable created.
    EXPECT_EQ(axesAlive, 3u);
}

struct RoundCase {
    Extended v;
    std::int32_t expected;
};

// The expected values show rounding to the nearest integer, then clamping into -2147483647 ..
// 2147483647. Both -1e12 and -2147483648 end at -2147483647.
TEST(Graph2DModel, RoundClamp)
{
    // Ties go to the even neighbour; the range is symmetric.
    const RoundCase cases[] = {
        {2.5L, 2},   {3.5L, 4},   {-2.5L, -2},  {0.4999L, 0},         {-1.6L, -2},
        {1e12L, 2147483647},      {-1e12L, -2147483647},              {2147483647.0L, 2147483647},
        {-2147483648.0L, -2147483647},          {std::numeric_limits<Extended>::infinity(), 2147483647},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.v));
        EXPECT_EQ(TGraph2D::RoundClamp(c.v), c.expected);
    }
    // NaN has no nearest integer, so it yields 0.
    EXPECT_EQ(TGraph2D::RoundClamp(NaNValue()), 0);
}

TEST(Graph2DModel, CoordinateMapping)
{
    TGraph2D graph;
    graph.resize(800, 400);
    TGraph2D::TAxis& x = *graph.XAxes[0];
    TGraph2D::TAxis& y = *graph.YAxes[0];
    x.Min = 0;
    x.Max = 10;
    y.Min = -5;
    y.Max = 15;

    // 800 px over 0..10 is 80 px per unit, so 2.5 maps to 200. Values outside the range map
    // outside 0..800 without clamping.
    EXPECT_EQ(x.ValueToPixel(0), 0);
    EXPECT_EQ(x.ValueToPixel(10), 800);
    EXPECT_EQ(x.ValueToPixel(2.5L), 200);
    EXPECT_EQ(x.ValueToPixel(-10), -800);   // off the widget; the line clips
    // Y grows upward. 400 px over 20 units is 20 px per unit, counted down from Max, so 0 lands at
    // (15 - 0) * 20 = 300.
    EXPECT_EQ(y.ValueToPixel(15), 0);
    EXPECT_EQ(y.ValueToPixel(-5), 400);
    EXPECT_EQ(y.ValueToPixel(0), 300);

    // The inverse mapping: pixel 100 on Y is 15 - 100 / 20 = 10, and pixel -80 on X is -80 / 80 =
    // -1.
    EXPECT_EQ(x.PixelToValue(400), 5);
    EXPECT_EQ(x.PixelToValue(-80), -1);
    EXPECT_EQ(y.PixelToValue(0), 15);
    EXPECT_EQ(y.PixelToValue(100), 10);
    EXPECT_EQ(y.PixelToValue(400), -5);
}

TEST(Graph2DModel, DegenerateAxesNeverDivideByZero)
{
    TGraph2D graph;
    graph.resize(800, 400);
    TGraph2D::TAxis& x = *graph.XAxes[0];
    TGraph2D::TAxis& y = *graph.YAxes[0];
    // An empty or infinite range maps everything to the Min edge.
    x.Min = x.Max = 3;
    y.Min = y.Max = 3;
    EXPECT_EQ(x.ValueToPixel(7), 0);
    // For Y the Min edge is the bottom row, 400.
    EXPECT_EQ(y.ValueToPixel(7), 400);
    x.Min = -std::numeric_limits<Extended>::infinity();
    EXPECT_EQ(x.ValueToPixel(7), 0);
    // A reversed range is a mirrored axis.
    x.Min = 10;
    x.Max = 0;
    EXPECT_EQ(x.ValueToPixel(10), 0);
    EXPECT_EQ(x.ValueToPixel(0), 800);
    // NaN lands on pixel 0.
    EXPECT_EQ(x.ValueToPixel(NaNValue()), 0);
    // For Y, NaN also gives 0, which is the top row rather than its Min edge at 400.
    EXPECT_EQ(y.ValueToPixel(std::numeric_limits<Extended>::quiet_NaN()), 0);

    // Without area there are no pixels to map.
    graph.resize(0, 400);
    EXPECT_EQ(x.PixelToValue(5), 0);
    EXPECT_EQ(y.PixelToValue(5), 0);
    // A zero height alone is enough to make the horizontal axis return 0 as well.
    graph.resize(800, 0);
    EXPECT_EQ(x.PixelToValue(5), 0);
}

TEST(Graph2DModel, Autoscale)
{
    TGraph2D graph;
    TGraph2D::TAxis& y = *graph.YAxes[0];
    y.DataMin = 0;
    y.DataMax = 10;
    // Autoscale adds a margin of 10 % of the data span on each side, so a span of 10 gives -1 ..
    // 11.
    y.Autoscale();
    EXPECT_EQ(y.Min, -1);
    EXPECT_EQ(y.Max, 11);

    y.DataMin = y.DataMax = 5;   // one value only: keep the range
    y.Autoscale();
    EXPECT_EQ(y.Min, -1);
    EXPECT_EQ(y.Max, 11);

    // A Redraw with nothing plotted leaves the empty range 1e24 .. -1e24.
    graph.resize(100, 100);
    // Redraw resets the data range before gathering, so an empty plot leaves DataMin above
    // DataMax. Autoscale then keeps the current range, as it does for a single value.
    graph.Redraw(nullptr);
    EXPECT_EQ(y.DataMin, 1e24L);
    EXPECT_EQ(y.DataMax, -1e24L);
    y.Autoscale();
    EXPECT_EQ(y.Min, -1);
    EXPECT_EQ(y.Max, 11);
}

// One row of the table: n is the tick count, and start and step are the expected outputs for the
// range min .. max.
struct TickCase {
    const char* name;
    std::uint16_t n;
    double min, max;
    double start, step;
};

// Worked by hand: the smallest of 1, 2, 5 x 10^k whose n steps still
// cover the range, and the first multiple of it at or above Min.
const TickCase kTickCases[] = {
    {"0..400 on 400 px", 8, 0, 400, 0, 50},
    {"0..1e-5 on 800 px", 16, 0, 1e-5, 0, 1e-6},
    {"-1..1 on 400 px", 8, -1, 1, -1, 0.5},
    {"exact fit takes the step", 10, 0, 10, 0, 1},
    {"start rounds up", 5, 0.3, 9.1, 2, 2},
    {"negative range start", 4, -7.5, -2.5, -6, 2},
    {"single tick covers one decade", 1, 0, 3, 0, 5},
    {"1000 on 8 ticks", 8, 0, 1000, 0, 200},
};

TEST(Graph2DModel, TickSpacing)
{
    for (const TickCase& c : kTickCases) {
        SCOPED_TRACE(c.name);
        double start = -99;
        double step = -99;
        // For "start rounds up", 8.8 / 5 = 1.76 calls for a step of 2, and the first multiple of 2
        // at or above 0.3 is 2.
        TickSpacing(c.n, c.min, c.max, start, step);
        EXPECT_DOUBLE_EQ(step, c.step);
        EXPECT_DOUBLE_EQ(start, c.start);
    }
    // No tick count, or no usable range: Start is left alone.
    for (const auto& [n, lo, hi] : {std::tuple<std::uint16_t, double, double>{0, 0, 1},
                                    {8, 1, 1},
                                    {8, 2, 1},
                                    {8, 0, std::numeric_limits<double>::infinity()}}) {
        double start = -99;
        double step = 0;
        TickSpacing(n, lo, hi, start, step);
        // Step is not checked for these inputs.
        EXPECT_EQ(start, -99);
    }
}

}  // namespace
