#include "BgrColor.h"
#include "Graph2D.h"
#include "plot_test_support.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

using namespace srccalc;

namespace {

using Pixel = std::pair<int, int>;   // (x, y)

constexpr std::uint32_t kGreen = 0x00C000;     // 0x00BBGGRR
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kMagenta = 0xFF00FF;

QRgb Background()
{
    return QApplication::palette().color(QPalette::ToolTipBase).rgb();
}

std::vector<Pixel> PixelsOfColor(const QImage& image, QRgb color, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    std::vector<Pixel> found;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) == color)
                found.emplace_back(x, y);
    return found;
}

bool AnyNonBackground(const QImage& image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != Background())
                return true;
    return false;
}

// Whether the image shows text with its top-left corner at (x, y), drawn
// with the default font in ink on the background colour.
bool ShowsLabel(const QImage& image, int x, int y, const QString& text, QRgb ink)
{
    QImage reference(1, 1, QImage::Format_RGB32);
    QPainter probe(&reference);
    const QFontMetrics metrics = probe.fontMetrics();
    probe.end();
    reference = QImage(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
    reference.fill(Background());
    QPainter painter(&reference);
    painter.setPen(QColor::fromRgb(ink));
    painter.drawText(0, metrics.ascent(), text);
    painter.end();
    return image.copy(x, y, reference.width(), reference.height()) == reference;
}

// A blank image of the given size whose pen colour is green (the last axis
// drawn sets it), for the pixel line routine on its own.
class PixelLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        graph.resize(100, 100);
        graph.YAxes[0]->Color = kGreen;
        graph.Redraw(nullptr);
        graph.Bitmap.fill(Background());
        graph.DashPhase = 0;
    }
    std::vector<Pixel> Drawn() const { return PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen)); }

    TGraph2D graph;
};

struct SegmentCase {
    const char* name;
    int x0, y0, x1, y1;
    std::vector<Pixel> expected;   // sorted by x, then y
};

// Worked by hand from the line rule: one pixel per step along the longer
// direction, the cross coordinate ((d + 1) / (steps + 1)) * i + start
// truncated, the end pixel left out.
const SegmentCase kSegments[] = {
    {"shallow", 0, 0, 10, 3,
     {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
    {"shallow backwards", 10, 3, 0, 0,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 3}}},
    {"steep", 5, 0, 7, 10,
     {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {7, 8}, {7, 9}}},
    {"level keeps its row", 2, 5, 8, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
    {"plumb upwards keeps its column", 4, 9, 4, 3,
     {{4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}}},
    {"single point draws nothing", 3, 3, 3, 3, {}},
};

TEST_F(PixelLineTest, HandWorkedSegments)
{
    for (const SegmentCase& c : kSegments) {
        SCOPED_TRACE(c.name);
        graph.Bitmap.fill(Background());
        const std::int32_t phase = graph.DashPhase;
        graph.MoveTo(c.x0, c.y0);
        graph.LineTo(c.x1, c.y1, TLineStyle::Solid);
        EXPECT_EQ(Drawn(), c.expected);
        EXPECT_EQ(graph.DashPhase - phase, static_cast<int>(c.expected.size()));
        EXPECT_EQ(graph.PenX, c.x1);
        EXPECT_EQ(graph.PenY, c.y1);
    }
}

TEST_F(PixelLineTest, Clipping)
{
    // From left of the image: only columns 0 .. 49, one pixel each, spread
    // over rows 30 .. 40; the counter advances once per column.
    graph.MoveTo(-100, 10);
    graph.LineTo(50, 40, TLineStyle::Solid);
    const std::vector<Pixel> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(drawn[i].first, i);
    EXPECT_EQ(drawn.front(), Pixel(0, 30));   // trunc(31/151 * 100 + 10)
    EXPECT_EQ(drawn.back(), Pixel(49, 40));   // trunc(31/151 * 149 + 10)
    for (int i = 1; i < 50; ++i)
        EXPECT_LE(drawn[i - 1].second, drawn[i].second);
    EXPECT_EQ(graph.DashPhase, 50);

    // Both ends left of the image: nothing, but the pen moves.
    graph.Bitmap.fill(Background());
    graph.MoveTo(-10, 5);
    graph.LineTo(-3, 50, TLineStyle::Solid);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(graph.DashPhase, 50);
    EXPECT_EQ(graph.PenX, -3);

    // Far beyond the right and bottom edges: the counter covers only the
    // columns (rows) inside, pixels off the image are skipped.
    graph.MoveTo(90, 10);
    graph.LineTo(2000000000, 10, TLineStyle::Solid);
    EXPECT_EQ(graph.DashPhase, 60);
    graph.MoveTo(5, -1000);
    graph.LineTo(5, 1000, TLineStyle::Solid);
    EXPECT_EQ(graph.DashPhase, 160);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), QRect(5, 0, 1, 100)).size(), 100u);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), QRect(90, 10, 10, 1)).size(), 10u);

    // Extreme pen positions from clamped mapping do not overflow.
    graph.MoveTo(-2147483647, -2147483647);
    graph.LineTo(2147483647, 2147483647, TLineStyle::Solid);
    EXPECT_EQ(graph.PenX, 2147483647);
}

std::vector<int> RowColumns(const QImage& image, int row, QRgb color, int width)
{
    std::vector<int> columns;
    for (int x = 0; x < width; ++x)
        if (image.pixel(x, row) == color)
            columns.push_back(x);
    return columns;
}

TEST_F(PixelLineTest, DashStylesAndTheRunningCounter)
{
    const QRgb ink = BgrToRgb(kGreen);
    graph.MoveTo(0, 10);
    graph.LineTo(30, 10, TLineStyle::Dashed);
    EXPECT_EQ(RowColumns(graph.Bitmap, 10, ink, 100),
              (std::vector<int>{0, 1, 2, 6, 7, 8, 12, 13, 14, 18, 19, 20, 24, 25, 26}));

    graph.MoveTo(0, 20);
    graph.LineTo(30, 20, TLineStyle::Dotted);   // counter now starts at 30, even
    EXPECT_EQ(RowColumns(graph.Bitmap, 20, ink, 100),
              (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28}));

    graph.MoveTo(0, 30);
    graph.LineTo(30, 30, TLineStyle::Invisible);   // draws nothing, counts all the same
    EXPECT_TRUE(RowColumns(graph.Bitmap, 30, ink, 100).empty());
    EXPECT_EQ(graph.DashPhase, 90);

    // Dash-dot: 5 on, 2 off, 1 on, 2 off, from counter 90 (a multiple of 10).
    graph.MoveTo(0, 35);
    graph.LineTo(20, 35, TLineStyle::DashDot);
    EXPECT_EQ(RowColumns(graph.Bitmap, 35, ink, 100),
              (std::vector<int>{0, 1, 2, 3, 4, 7, 10, 11, 12, 13, 14, 17}));

    // The phase runs on: from counter 91 the dashes start one pixel in.
    graph.DashPhase = 1;
    graph.MoveTo(0, 40);
    graph.LineTo(12, 40, TLineStyle::Dashed);
    EXPECT_EQ(RowColumns(graph.Bitmap, 40, ink, 100), (std::vector<int>{0, 1, 5, 6, 7, 11}));

    // Two segments continue one pattern as if they were one.
    graph.DashPhase = 0;
    graph.MoveTo(0, 50);
    graph.LineTo(4, 50, TLineStyle::Dashed);
    graph.LineTo(12, 50, TLineStyle::Dashed);
    EXPECT_EQ(RowColumns(graph.Bitmap, 50, ink, 100), (std::vector<int>{0, 1, 2, 6, 7, 8}));

    // Past 65535 the counter starts over at the end of a line.
    graph.DashPhase = 65530;
    graph.MoveTo(0, 60);
    graph.LineTo(10, 60, TLineStyle::Solid);
    EXPECT_EQ(graph.DashPhase, 0);
}

// A plot with its axes out of the way of the middle: X 0..W along the
// bottom, Y 0..H with the primary axis at the left and a second one at the
// right edge.
class PlotAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        graph.resize(400, 400);
        TGraph2D::TAxis& x = *graph.XAxes[0];
        x.Min = 0;
        x.Max = 400;
        y0.Min = 0;
        y0.Max = 400;
        y0.Color = kGreen;
        y1.Min = 0;
        y1.Max = 400;
        y1.Color = kMagenta;
        y1.CrossValue = 1e10;
    }
    // Columns 50 .. 340 and rows 10 .. 370 hold no axis, tick or label.
    static QRect Middle() { return QRect(QPoint(50, 10), QPoint(340, 370)); }

    TGraph2D graph;
    TGraph2D::TAxis& y0 = *graph.YAxes[0];
    TGraph2D::TAxis& y1 = *new TGraph2D::TAxis(1, &graph);
};

TEST_F(PlotAreaTest, FunctionGapsAndDataRange)
{
    // y = x with the no-value marker on [150, 200) and a stray NaN on
    // [250, 260); column j samples x = j.
    std::vector<Extended> asked;
    auto* f = AddFunction(graph, std::make_unique<RecordingFunction>(
                                     [](Extended x) -> Extended {
                                         if (x >= 150 && x < 200)
                                             return NaNValue();
                                         if (x >= 250 && x < 260)
                                             return std::numeric_limits<Extended>::quiet_NaN();
                                         return x;
                                     },
                                     asked));
    f->YAxis = &y1;
    graph.Redraw(nullptr);

    // Each piece is drawn up to, not including, its last sample.
    std::vector<Pixel> expected;
    for (int j = 50; j <= 340; ++j)
        if (j <= 148 || (j >= 200 && j <= 248) || j >= 260)
            expected.emplace_back(j, 400 - j);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kMagenta), Middle()), expected);

    EXPECT_EQ(y1.DataMin, 0);
    EXPECT_EQ(y1.DataMax, 399);
    EXPECT_EQ(y0.DataMin, 1e24L);   // nothing plotted against it
    EXPECT_EQ(y0.DataMax, -1e24L);
}

TEST_F(PlotAreaTest, BarsInheritThePenColour)
{
    // Column 100 from row 10 to 370 holds only the bar.
    const QRect barColumn(QPoint(100, 10), QPoint(100, 370));
    auto* bar = new TGraph2D::TBar(&graph, 1);
    bar->Position = 100;

    // First drawable: the colour of the last axis drawn (the magenta one).
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kMagenta), barColumn).size(), 361u);

    // After a curve on the green axis it is green; drawables go in order.
    delete bar;
    auto* curve = AddFunction(graph, std::make_unique<LinearPiece>(0, 390));
    curve->YAxis = &y0;
    bar = new TGraph2D::TBar(&graph, 1);
    bar->Position = 100;
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), barColumn).size(), 361u);

    // After a line on the magenta axis, even one too short to draw.
    auto* line = new TGraph2D::TLine(&graph);
    line->YAxis = &y1;
    line->Points = {{5, 5}};
    delete bar;
    bar = new TGraph2D::TBar(&graph, 1);
    bar->Position = 100;
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kMagenta), barColumn).size(), 361u);

    // A bar with a colour of its own keeps it whatever came before; a curve
    // with its own colour leaves that colour to the next bar.
    bar->OwnColor = true;
    bar->Color = kGreen;
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), barColumn).size(), 361u);
    bar->OwnColor = false;
    line->OwnColor = true;
    line->Color = kGreen;
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), barColumn).size(), 361u);
    line->OwnColor = false;

    // A NaN position draws nothing; a horizontal bar at Y = 200 lies on row
    // 200, here dashed: runs of 3 set and 3 unset pixels.
    bar->Position = NaNValue();
    auto* level = new TGraph2D::TBar(&graph, 0);
    level->Position = 200;
    level->Style = TLineStyle::Dashed;
    graph.Redraw(nullptr);
    EXPECT_TRUE(
        PixelsOfColor(graph.Bitmap, BgrToRgb(kMagenta), QRect(QPoint(100, 10), QPoint(100, 190)))
            .empty());
    const std::vector<int> dashed = RowColumns(graph.Bitmap, 200, BgrToRgb(kMagenta), 340);
    ASSERT_GT(dashed.size(), 100u);
    for (std::size_t i = 1; i < dashed.size(); ++i) {
        const int gap = dashed[i] - dashed[i - 1];
        EXPECT_TRUE(gap == 1 || gap == 4) << dashed[i];
        if (i >= 3 && gap == 4) {
            EXPECT_EQ(dashed[i - 1] - dashed[i - 3], 2) << "three in a run";
        }
    }
}

TEST_F(PlotAreaTest, LinesRangesAndGaps)
{
    auto* line = new TGraph2D::TLine(&graph);
    line->YAxis = &y1;
    line->Points = {{-5, 1000}, {60, 100},  {100, 100},  {NaNValue(), 0},
                    {200, 100}, {240, 100}, {500, -1000}};
    graph.Redraw(nullptr);
    // Not asked to: no range.
    EXPECT_EQ(y1.DataMin, 1e24L);

    // The NaN point lifts the pen between 100 and 200.
    std::vector<Pixel> expected;
    for (int x = 61; x < 100; ++x)
        expected.emplace_back(x, 300);
    for (int x = 200; x < 240; ++x)
        expected.emplace_back(x, 300);
    EXPECT_EQ(
        PixelsOfColor(graph.Bitmap, BgrToRgb(kMagenta), QRect(QPoint(61, 295), QPoint(239, 305))),
        expected);

    // Only points inside the X range count.
    line->AutoRange = true;
    graph.Redraw(nullptr);
    EXPECT_EQ(y1.DataMin, 100);
    EXPECT_EQ(y1.DataMax, 100);
    line->Points.back().X = 400;   // on the edge: inside
    graph.Redraw(nullptr);
    EXPECT_EQ(y1.DataMin, -1000);

    // One point: nothing drawn, nothing gathered.
    line->Points = {{100, 100}};
    graph.Redraw(nullptr);
    EXPECT_EQ(y1.DataMin, 1e24L);
    EXPECT_TRUE(PixelsOfColor(graph.Bitmap, BgrToRgb(kMagenta), Middle()).empty());
}

TEST_F(PlotAreaTest, SampleCacheEvaluatesOnlyChangedColumns)
{
    std::vector<Extended> asked;
    auto* f = AddFunction(graph, std::make_unique<RecordingFunction>(
                                     [](Extended x) { return x; }, asked));
    graph.Redraw(nullptr);
    EXPECT_EQ(asked.size(), 400u);

    asked.clear();
    graph.Redraw(&graph);   // the widget's own repaint: all cached
    EXPECT_TRUE(asked.empty());

    graph.Redraw(graph.KeyTimer);   // anyone else: everything again
    EXPECT_EQ(asked.size(), 400u);

    // A new Max moves every column but the first.
    asked.clear();
    graph.XAxes[0]->Max = 800;
    graph.Redraw(&graph);
    ASSERT_EQ(asked.size(), 399u);
    EXPECT_EQ(asked.front(), 2);   // column 1 of 0..800 on 400 pixels

    // A wider widget: the same.
    asked.clear();
    graph.resize(500, 400);
    graph.Redraw(&graph);
    EXPECT_EQ(asked.size(), 499u);
    EXPECT_EQ(f->Buffer.size(), 500u);

    // Hidden: not drawn, not evaluated, no range.
    asked.clear();
    f->Visible = false;
    graph.Redraw(nullptr);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(y0.DataMin, 1e24L);
}

TEST(AxisDrawing, HorizontalTicksAndLabels)
{
    // X from 0 to 1e-5 on 800 pixels: 16 ticks one microsecond (80 px)
    // apart, those beyond 10 microseconds off the image.
    TGraph2D graph;
    graph.resize(800, 400);
    graph.XAxes[0]->Min = 0;
    graph.XAxes[0]->Max = 1e-5L;
    graph.XAxes[0]->Color = kGreen;
    graph.YAxes[0]->Color = kBlue;
    graph.YAxes[0]->CrossValue = 1e10;   // out of the way at the right edge
    graph.Redraw(nullptr);
    const QImage& img = graph.Bitmap;
    const QRgb ink = BgrToRgb(kGreen);

    // The axis sits on row 200 (Y = 0 of -1..1); ticks cover rows 199 .. 202
    // at every 80th column, labels start right of them below the axis.
    std::vector<Pixel> ticksAbove;
    for (int px = 0; px <= 720; px += 80)
        ticksAbove.emplace_back(px, 199);
    EXPECT_EQ(PixelsOfColor(img, ink, QRect(0, 199, 761, 1)), ticksAbove);
    for (const auto& [px, row] : ticksAbove) {
        SCOPED_TRACE(px);
        for (int r = 199; r <= 202; ++r)
            EXPECT_EQ(img.pixel(px, r), ink);
        EXPECT_EQ(img.pixel(px, 198), Background());
        EXPECT_TRUE(AnyNonBackground(img, QRect(px + 1, 201, 20, 14)));
    }
    // The axis line; the vertical axis and its "0" cover the last columns.
    EXPECT_EQ(PixelsOfColor(img, ink, QRect(0, 200, 761, 1)).size(), 761u);

    // Labels in engineering notation, one pixel right of their tick.
    EXPECT_TRUE(ShowsLabel(img, 1, 201, QStringLiteral("0"), ink));
    EXPECT_TRUE(ShowsLabel(img, 81, 201, QStringLiteral("1\u00B5"), ink));
    EXPECT_TRUE(ShowsLabel(img, 561, 201, QStringLiteral("7\u00B5"), ink));
    EXPECT_FALSE(ShowsLabel(img, 561, 201, QStringLiteral("8\u00B5"), ink));
}

TEST(AxisDrawing, VerticalTicksRightAlignedAtTheEdge)
{
    // Y from 0 to 400 on 400 pixels: 8 ticks 50 px apart, at 0 .. 350; the
    // axis crosses the X axis far to the right and sits on the last column,
    // labels to its left.
    TGraph2D graph;
    graph.resize(300, 400);
    TGraph2D::TAxis& y = *graph.YAxes[0];
    y.Min = 0;
    y.Max = 400;
    y.Color = kBlue;
    y.CrossValue = 1e10;
    y.Caption = QStringLiteral("V");
    graph.XAxes[0]->Color = kGreen;
    graph.Redraw(nullptr);
    const QImage& img = graph.Bitmap;
    const QRgb ink = BgrToRgb(kBlue);

    EXPECT_EQ(PixelsOfColor(img, ink, QRect(299, 0, 1, 400)).size(), 400u);   // axis line
    // Ticks span columns 297 .. 300, so 297 and 298 show them (rows 350 .. 50).
    std::vector<Pixel> expected;
    for (int row = 50; row <= 350; row += 50)
        expected.emplace_back(297, row);
    EXPECT_EQ(PixelsOfColor(img, ink, QRect(QPoint(297, 20), QPoint(297, 379))), expected);
    EXPECT_EQ(img.pixel(296, 100), Background());
    // Labels end left of the axis, the estimate being 10 px per byte: "350"
    // starts at 299 - 30, one row above its tick.
    for (int row = 50; row <= 350; row += 50)
        EXPECT_TRUE(AnyNonBackground(img, QRect(269, row - 1, 27, 12)));
    EXPECT_TRUE(ShowsLabel(img, 269, 49, QStringLiteral("350"), ink));
    EXPECT_TRUE(ShowsLabel(img, 279, 349, QStringLiteral("50"), ink));
    // The caption "V" at the top, 10 px left of the axis.
    EXPECT_TRUE(AnyNonBackground(img, QRect(289, 0, 9, 14)));

    // Y = 0 lies below the image, so the X axis takes the last row and its
    // labels sit 18 px above the bottom; its ticks (-1..1 in steps of 0.5)
    // are 75 px apart.
    const QRgb green = BgrToRgb(kGreen);
    // (The vertical axis's label "0" covers the row from column 289.)
    EXPECT_EQ(PixelsOfColor(img, green, QRect(0, 399, 280, 1)).size(), 280u);
    for (int px : {0, 75, 150, 225}) {
        SCOPED_TRACE(px);
        EXPECT_EQ(img.pixel(px, 398), green);
        EXPECT_EQ(img.pixel(px, 396), Background());
        EXPECT_TRUE(AnyNonBackground(img, QRect(px + 1, 382, 20, 16)));
    }
}

TEST(AxisDrawing, SmallWidgetsHaveNoTicks)
{
    // Lower than 50 px: no ticks on the vertical axis, only its line.
    TGraph2D graph;
    graph.resize(300, 40);
    graph.YAxes[0]->Color = kBlue;
    graph.YAxes[0]->CrossValue = 1e10;
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kBlue), QRect(299, 0, 1, 40)).size(), 40u);
    EXPECT_TRUE(PixelsOfColor(graph.Bitmap, BgrToRgb(kBlue), QRect(297, 0, 2, 40)).empty());

    // Narrower than 50 px: none on the horizontal axis (row 150; the label
    // "0" of the vertical axis covers it from column 29 on).
    graph.resize(40, 300);
    graph.XAxes[0]->Color = kGreen;
    graph.Redraw(nullptr);
    EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), QRect(0, 150, 25, 1)).size(), 25u);
    EXPECT_TRUE(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), QRect(0, 148, 39, 2)).empty());
}

TEST(AxisDrawing, UnusableRangesDrawTheLineOnly)
{
    TGraph2D graph;
    graph.resize(400, 300);
    TGraph2D::TAxis& x = *graph.XAxes[0];
    x.Color = kGreen;
    graph.YAxes[0]->CrossValue = 1e10;
    AddFunction(graph, std::make_unique<LinearPiece>(0, 0.9L));   // row 15, clear of the axis
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const std::pair<Extended, Extended> ranges[] = {
        {5, 5}, {5, -5}, {0, inf}, {-inf, inf}, {NaNValue(), 1}, {0, 1e300L * 1e300L * 1e300L}};
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(static_cast<double>(hi));
        x.Min = lo;
        x.Max = hi;
        graph.Redraw(nullptr);
        // Row 150 is the axis line; no tick marks above it. (Columns left of
        // 50 hold the vertical axis and its labels.)
        EXPECT_EQ(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), QRect(50, 150, 350, 1)).size(),
                  350u);
        EXPECT_TRUE(PixelsOfColor(graph.Bitmap, BgrToRgb(kGreen), QRect(50, 149, 350, 1)).empty());
    }
}

TEST(AxisDrawing, BackgroundIsTheTooltipColour)
{
    TGraph2D graph;
    graph.resize(200, 200);
    graph.Redraw(nullptr);
    EXPECT_EQ(graph.Bitmap.size(), QSize(200, 200));
    EXPECT_EQ(graph.Bitmap.pixel(150, 50), Background());

    // No area: nothing to draw, but the data ranges are still reset.
    graph.resize(0, 0);
    graph.YAxes[0]->DataMin = 3;
    graph.Redraw(nullptr);
    EXPECT_EQ(graph.YAxes[0]->DataMin, 1e24L);
}

}  // namespace
