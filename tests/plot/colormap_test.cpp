// The colour map drawable: its palette, its cell edges, and what it puts on
// the bitmap — each cell in its value's colour, NaN cells left empty, the
// level line on the edges between cells on either side of the level.
#include "BgrColor.h"
#include "Graph2D.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <vector>

using namespace srccalc;

namespace {

QRgb Background()
{
    return QApplication::palette().color(QPalette::ToolTipBase).rgb();
}

TEST(ColorMap, PaletteBlendsBetweenItsStopsAndClampsOutside)
{
    TGraph2D Graph;
    TGraph2D::TColorMap Map(&Graph);
    Map.Palette = {0x000000, 0x0000FF, 0xFFFFFF};  // black, red, white (0x00BBGGRR)
    Map.ScaleMin = 10;
    Map.ScaleMax = 20;
    struct Case {
        Extended Value;
        std::uint32_t Color;
    };
    const Case Cases[] = {
        {5, 0x000000},      // below: the first stop
        {10, 0x000000},
        {12.5L, 0x000080},  // halfway to red: 127.5 rounds to 128
        {15, 0x0000FF},
        {17.5L, 0x8080FF},
        {20, 0xFFFFFF},
        {99, 0xFFFFFF},     // above: the last stop
    };
    for (const Case& c : Cases)
        EXPECT_EQ(Map.ColorOf(c.Value), c.Color) << static_cast<double>(c.Value);

    // A level colour takes the values at or below the level, and only them.
    Map.Level = 12.5L;
    Map.UseLevelColor = true;
    Map.LevelColor = 0x00FF00;
    EXPECT_EQ(Map.ColorOf(5), 0x00FF00u);
    EXPECT_EQ(Map.ColorOf(12.5L), 0x00FF00u);
    EXPECT_EQ(Map.ColorOf(15), 0x0000FFu);
}

TEST(ColorMap, CellsReachHalfwayToTheirNeighbours)
{
    const std::vector<Extended> Edges = TGraph2D::TColorMap::CellEdges({1, 2, 4});
    EXPECT_EQ(Edges, (std::vector<Extended>{0.5L, 1.5L, 3, 5}));
    EXPECT_EQ(TGraph2D::TColorMap::CellEdges({8}), (std::vector<Extended>{7.6L, 8.4L}));
    EXPECT_TRUE(TGraph2D::TColorMap::CellEdges({}).empty());
}

// A 2 × 2 grid on axes 0..4 × 0..4 in a 200 × 200 widget: cell centres at
// 1 and 3, so each cell is a 100 × 100 pixel quarter.
class ColorMapDraw : public testing::Test {
protected:
    void SetUp() override
    {
        Graph.resize(200, 200);
        Graph.ShowLegend = false;
        for (TGraph2D::TAxis* Axis : {Graph.XAxes[0], Graph.YAxes[0]}) {
            Axis->Min = 0;
            Axis->Max = 4;
            Axis->CrossValue = -10;  // off the picture
        }
        Map.XCentres = {1, 3};
        Map.YCentres = {1, 3};
        Map.Palette = {0x00FF00, 0x0000FF};  // green to red
        Map.ScaleMin = 0;
        Map.ScaleMax = 1;
        Map.ScaleWidth = 0;
        Map.OwnColor = true;
        Map.Color = 0xFF0000;  // blue level line
    }

    QRgb At(int x, int y) const { return Graph.Bitmap.pixel(x, y); }

    TGraph2D Graph;
    TGraph2D::TColorMap Map{&Graph};
};

TEST_F(ColorMapDraw, EachCellInItsColourAndNaNLeftEmpty)
{
    // Row 0 is the lower one (small Y, bottom of the picture).
    Map.Values = {{0, 1}, {NaNValue(), 0}};
    Graph.Redraw(nullptr);
    EXPECT_EQ(At(50, 150), qRgb(0, 255, 0)) << "lower left: 0";
    EXPECT_EQ(At(150, 150), qRgb(255, 0, 0)) << "lower right: 1";
    EXPECT_EQ(At(50, 50), Background()) << "upper left: NaN";
    EXPECT_EQ(At(150, 50), qRgb(0, 255, 0)) << "upper right: 0";
    // Cells end where the next begins.
    EXPECT_EQ(At(99, 150), qRgb(0, 255, 0));
    EXPECT_EQ(At(100, 150), qRgb(255, 0, 0));
}

TEST_F(ColorMapDraw, LevelLineRunsBetweenCellsOnEitherSide)
{
    Map.Values = {{0, 1}, {0, 0}};
    Map.Level = 0;
    Graph.Redraw(nullptr);
    const QRgb Line = qRgb(0, 0, 255);
    // The lower right cell is the only one above the level: its left edge
    // (x = 100) and its upper edge (y = 100) are drawn, nothing else.
    EXPECT_EQ(At(99, 150), Line);
    EXPECT_EQ(At(150, 99), Line);
    EXPECT_NE(At(99, 50), Line) << "between two cells at the level";
    EXPECT_NE(At(50, 99), Line) << "between two cells at the level";
    EXPECT_EQ(At(150, 150), qRgb(255, 0, 0));

    // No level: no line.
    Map.Level = NaNValue();
    Graph.Redraw(nullptr);
    EXPECT_NE(At(99, 150), Line);
}

}  // namespace

namespace {

// Markers: an open square of the given half size around each point, in the
// drawable's colour; a NaN point draws nothing. A vertical bar's caption is
// written beside its top end.
TEST_F(ColorMapDraw, MarkersAreOpenSquaresAndBarsCarryTheirCaption)
{
    TGraph2D::TMarkers Marks(&Graph);
    Marks.OwnColor = true;
    Marks.Color = 0x0000FF;  // red
    Marks.HalfSize = 5;
    Marks.Points = {{1, 1}, {NaNValue(), 3}};
    Graph.Redraw(nullptr);
    const QRgb Red = qRgb(255, 0, 0);
    // Centre (50, 150): the sides at 45 and 55, the inside empty.
    for (const auto& [x, y] : {std::pair{45, 150}, {55, 150}, {50, 145}, {50, 155}, {45, 145}, {55, 155}})
        EXPECT_EQ(At(x, y), Red) << x << "," << y;
    EXPECT_NE(At(50, 150), Red);
    int RedPixels = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y)
            RedPixels += At(x, y) == Red ? 1 : 0;
    EXPECT_EQ(RedPixels, 40) << "one square of 4 × 10 pixels, nothing for the NaN point";

    TGraph2D::TBar Bar(&Graph, 1);
    Bar.OwnColor = true;
    Bar.Color = 0xFF0000;
    Bar.Position = 2;
    Graph.Redraw(nullptr);
    const QImage Plain = Graph.Bitmap;
    Bar.Caption = QStringLiteral("f_r");
    Graph.Redraw(nullptr);
    const QRect Beside(104, 0, 40, 30);
    EXPECT_NE(Plain.copy(Beside), Graph.Bitmap.copy(Beside)) << "the caption is drawn beside the line";
    EXPECT_EQ(Plain.copy(0, 40, 200, 160), Graph.Bitmap.copy(0, 40, 200, 160)) << "nowhere else";
}

}  // namespace
