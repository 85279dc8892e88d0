// The plot's shortcuts must not change what it draws: the kept column
// values, the columns a bounded function is not asked for, the pixel
// rounding without library calls, and drawables taken off the plot and put
// back for reuse.
#include "Graph2D.h"
#include "PixelRounding.h"
#include "PlotBoundedFunction.h"
#include "plot_test_support.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace srccalc;

namespace {

// A hump on [Lo, Hi] that reports its range; counts the columns asked.
class Hump : public IBoundedFunction {
public:
    Hump(Extended Lo, Extended Hi, int& Asked) : Lo(Lo), Hi(Hi), Asked(Asked) {}
    Extended Value(Extended x) const override
    {
        ++Asked;
        if (!(Lo <= x && x <= Hi))
            return NaNValue();
        const Extended s = (x - Lo) / (Hi - Lo);
        return 300 * s * (1 - s) + 20;
    }
    void ValueRange(Extended& lo, Extended& hi) const override
    {
        lo = Lo;
        hi = Hi;
    }
    Extended Lo, Hi;

private:
    int& Asked;
};

// The same values without telling the range: asked everywhere.
class Unbounded : public IFunction {
public:
    explicit Unbounded(const Hump& f) : f(f) {}
    Extended Value(Extended x) const override { return f.Value(x); }

private:
    const Hump& f;
};

// Two plots of the same size and axes, one curve each.
class TwinPlots : public testing::Test {
protected:
    void SetUp() override
    {
        for (TGraph2D* g : {&bounded, &plain}) {
            g->resize(300, 200);
            g->XAxes[0]->Min = 0;
            g->XAxes[0]->Max = 300;
            g->YAxes[0]->Min = 0;
            g->YAxes[0]->Max = 400;
        }
        auto own = std::make_unique<Hump>(100, 180, asked);
        hump = own.get();
        boundedCurve = AddFunction(bounded, std::move(own), "hump");
        plainCurve = AddFunction(plain, std::make_unique<Unbounded>(*hump), "hump");
        boundedCurve->Style = plainCurve->Style = TLineStyle::Dashed;
    }

    // Same pixels, same samples bit for bit, same data range.
    void ExpectSameDrawing()
    {
        ASSERT_EQ(bounded.Bitmap, plain.Bitmap);
        ASSERT_EQ(boundedCurve->Buffer.size(), plainCurve->Buffer.size());
        for (std::size_t j = 0; j < plainCurve->Buffer.size(); ++j) {
            EXPECT_TRUE(SameBits(boundedCurve->Buffer[j].X, plainCurve->Buffer[j].X)) << j;
            EXPECT_TRUE(SameBits(boundedCurve->Buffer[j].Y, plainCurve->Buffer[j].Y)) << j;
        }
        EXPECT_EQ(bounded.YAxes[0]->DataMin, plain.YAxes[0]->DataMin);
        EXPECT_EQ(bounded.YAxes[0]->DataMax, plain.YAxes[0]->DataMax);
    }

    // The columns whose value lies in [lo, hi]: what the curve must ask.
    int ColumnsInside() const
    {
        int n = 0;
        for (int j = 0; j < bounded.width(); ++j) {
            const Extended x = bounded.XAxes[0]->PixelToValue(j);
            n += hump->Lo <= x && x <= hump->Hi;
        }
        return n;
    }

    void RedrawBoth(bool own)
    {
        asked = 0;
        bounded.Redraw(own ? static_cast<QObject*>(&bounded) : nullptr);
        boundedAsked = asked;
        plain.Redraw(own ? static_cast<QObject*>(&plain) : nullptr);
    }

    int asked = 0;
    int boundedAsked = 0;
    TGraph2D bounded;
    TGraph2D plain;
    Hump* hump = nullptr;
    TGraph2D::TFunction* boundedCurve = nullptr;
    TGraph2D::TFunction* plainCurve = nullptr;
};

TEST_F(TwinPlots, BoundedFunctionIsAskedOnlyInsideItsRangeAndDrawsTheSame)
{
    // Columns 100 .. 180 of 0..300 on 300 pixels, both ends included.
    RedrawBoth(false);
    EXPECT_EQ(boundedAsked, ColumnsInside());
    EXPECT_NEAR(boundedAsked, 81, 1);
    ExpectSameDrawing();

    // The range moves between draws: read anew at every draw.
    hump->Lo = 40.5L;
    hump->Hi = 60;
    RedrawBoth(false);
    EXPECT_EQ(boundedAsked, ColumnsInside());
    EXPECT_NEAR(boundedAsked, 19, 1);
    ExpectSameDrawing();

    // Reversed axis (columns descend): tested column by column.
    for (TGraph2D* g : {&bounded, &plain}) {
        g->XAxes[0]->Min = 300;
        g->XAxes[0]->Max = 0;
    }
    RedrawBoth(false);
    EXPECT_EQ(boundedAsked, ColumnsInside());
    EXPECT_NEAR(boundedAsked, 19, 1);
    ExpectSameDrawing();

    // The widget's own repaint after a pan: only moved columns, and of those
    // only the ones inside the range.
    for (TGraph2D* g : {&bounded, &plain}) {
        g->XAxes[0]->Min = 0;
        g->XAxes[0]->Max = 300;
    }
    RedrawBoth(false);
    for (TGraph2D* g : {&bounded, &plain}) {
        g->XAxes[0]->Min = 10;
        g->XAxes[0]->Max = 310;
    }
    RedrawBoth(true);
    EXPECT_EQ(boundedAsked, ColumnsInside());  // about 41 .. 60
    EXPECT_NEAR(boundedAsked, 20, 1);
    ExpectSameDrawing();
}

TEST_F(TwinPlots, RangeWithoutValuesAndEmptyRanges)
{
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    // Columns asked, within one of the count given (x = j may round).
    const struct {
        const char* name;
        Extended lo, hi;
        int asked;
    } cases[] = {
        {"NaN start", nan, 180, 0},
        {"NaN end", 100, nan, 0},
        {"reversed", 180, 100, 0},
        {"between two columns", 100.25L, 100.75L, 0},
        {"one column", 99.5L, 100.5L, 1},
        {"left of the plot", -50, -1, 0},
        {"right of the plot", 301, 400, 0},
        {"covering the plot", -1e9L, 1e9L, 300},
    };
    for (const auto& c : cases) {
        hump->Lo = c.lo;
        hump->Hi = c.hi;
        RedrawBoth(false);
        EXPECT_EQ(boundedAsked, ColumnsInside()) << c.name;
        EXPECT_EQ(boundedAsked, c.asked) << c.name;
        ExpectSameDrawing();
    }
}

TEST_F(TwinPlots, ForgottenSamplesAreAllEvaluatedByTheNextDraw)
{
    RedrawBoth(false);
    asked = 0;
    bounded.Redraw(&bounded);
    EXPECT_EQ(asked, 0);  // all cached

    // The curve now stands for another function of the same range.
    hump->Lo = 101;
    boundedCurve->ForgetSamples();
    plainCurve->ForgetSamples();
    RedrawBoth(true);
    EXPECT_EQ(boundedAsked, ColumnsInside());
    EXPECT_NEAR(boundedAsked, 80, 1);
    ExpectSameDrawing();

    // Once only.
    RedrawBoth(true);
    EXPECT_EQ(boundedAsked, 0);
}

TEST(PixelValues, EveryColumnAsPixelToValueKeptUntilTheMappingChanges)
{
    TGraph2D graph;
    graph.resize(640, 100);
    TGraph2D::TAxis& x = *graph.XAxes[0];
    TGraph2D::TAxis& y = *graph.YAxes[0];
    const auto expectColumns = [&](TGraph2D::TAxis& axis, int count, bool ascending) {
        const TGraph2D::TAxis::TPixelValues& p = axis.PixelValues(count);
        ASSERT_EQ(p.Values.size(), static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j)
            ASSERT_TRUE(SameBits(p.Values[j], axis.PixelToValue(j))) << j;
        EXPECT_EQ(p.Ascending, ascending);
    };
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();

    x.Min = 0;
    x.Max = 1e-5L;
    expectColumns(x, 640, true);
    x.Max = 3e-6L;  // a new Max
    expectColumns(x, 640, true);
    graph.resize(700, 100);  // a new width
    expectColumns(x, 700, true);
    x.Min = 1e-5L;  // reversed
    x.Max = 0;
    expectColumns(x, 700, false);
    x.Min = -0.0L;  // a signed zero against a reversed range
    x.Max = -1;
    expectColumns(x, 700, false);
    x.Min = 0.0L;
    expectColumns(x, 700, false);
    x.Min = nan;  // no order at all
    expectColumns(x, 700, false);
    x.Min = x.Max = 2;  // a zero range maps everything to Min
    expectColumns(x, 700, true);
    y.Min = -5;  // a vertical axis counts from the bottom
    y.Max = 5;
    expectColumns(y, 100, false);
    expectColumns(x, 0, true);
}

TEST(PixelRounding, AgreesWithTheLibrary)
{
    const Extended values[] = {0,      0.5L,   1.5L,    2.5L,     -0.5L,    -1.5L,  -2.5L,
                               0.49999999999999999L,    -0.50000000000000001L,  1e-30L,
                               -1e-30L, 7.25L, -7.75L,  199.99999L, 2147483646.5L,
                               2147483647.0L,  -2147483647.0L, 0x1p40L + 0.5L,
                               -0x1p40L - 0.5L, 0x1p61L, -0x1p61L + 1};
    for (Extended v : values) {
        EXPECT_EQ(srccalc::RoundToNearest(v), std::llrint(v)) << static_cast<double>(v);
        EXPECT_EQ(TruncateToPixel(v), static_cast<std::int64_t>(std::trunc(v)))
            << static_cast<double>(v);
    }
    // Every quarter step over a few hundred pixels, both signs.
    for (int q = -2000; q <= 2000; ++q) {
        const Extended v = q / 4.0L + (q % 3) * 1e-12L;
        ASSERT_EQ(srccalc::RoundToNearest(v), std::llrint(v)) << q;
        ASSERT_EQ(TruncateToPixel(v), static_cast<std::int64_t>(std::trunc(v))) << q;
    }
    EXPECT_EQ(TGraph2D::RoundClamp(std::numeric_limits<Extended>::quiet_NaN()), 0);
    EXPECT_EQ(TGraph2D::RoundClamp(3e9L), 2147483647);
    EXPECT_EQ(TGraph2D::RoundClamp(-3e9L), -2147483647);
    EXPECT_EQ(TGraph2D::RoundClamp(-2.5L), -2);
}

TEST(Registration, OffThePlotObjectsAreNotDrawnNorExportedAndComeBackLast)
{
    TGraph2D graph;
    graph.resize(100, 100);
    graph.XAxes[0]->Max = 100;
    graph.YAxes[0]->Max = 100;
    auto* a = AddFunction(graph, std::make_unique<LinearPiece>(0.5L, 10), "a");
    auto* b = AddFunction(graph, std::make_unique<LinearPiece>(0.25L, 60), "b");
    auto* bar = new TGraph2D::TBar(&graph, 1);
    bar->Position = 50;
    const std::vector<TGraph2D::TRenderObj*> all{a, b, bar};
    ASSERT_EQ(graph.RenderObjects, all);

    graph.Redraw(nullptr);
    const QImage full = graph.Bitmap;

    // a off the plot: b and the bar as if a had been deleted.
    a->Unregister();
    EXPECT_EQ(graph.RenderObjects, (std::vector<TGraph2D::TRenderObj*>{b, bar}));
    graph.Redraw(nullptr);
    const QImage withoutA = graph.Bitmap;
    EXPECT_NE(withoutA, full);
    QBuffer table;
    table.open(QIODevice::WriteOnly);
    graph.ExportTable(table, 4);
    EXPECT_TRUE(table.data().startsWith("\tb\r\n")) << table.data().constData();

    a->Unregister();  // twice is harmless
    EXPECT_EQ(graph.RenderObjects.size(), 2u);

    // Back at the end, after the bar.
    a->Register();
    EXPECT_EQ(graph.RenderObjects, (std::vector<TGraph2D::TRenderObj*>{b, bar, a}));
    a->Register();  // already there: moved to the end, not doubled
    EXPECT_EQ(graph.RenderObjects, (std::vector<TGraph2D::TRenderObj*>{b, bar, a}));

    // The owner of an object off the plot deletes it; the widget does not.
    b->Unregister();
    delete b;
    EXPECT_EQ(graph.RenderObjects, (std::vector<TGraph2D::TRenderObj*>{bar, a}));
}

}  // namespace
