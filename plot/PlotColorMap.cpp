/*
 * Renders a value grid as filled cells, an optional level line along cell edges, and a palette
 * scale bar. Draw converts cell edges, not centres, to pixels once through CellEdges and the axes.
 * It then hands both edge vectors to DrawCells and DrawLevelLine, so cell k spans edges k and k +
 * 1. Colours are 0x00BBGGRR throughout and pass through BgrToRgb only when painted.
 */
#include "Graph2D.h"

#include "BgrColor.h"
#include "engnotation.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace srccalc {

TGraph2D::TColorMap::TColorMap(TGraph2D* Graph) : TRenderObj(Graph) {}

// Inner edges lie halfway between neighbouring centres, and the outer two repeat the first and
// last gap. Example: centres 1, 2, 4 give edges 0.5, 1.5, 3, 5.
std::vector<Extended> TGraph2D::TColorMap::CellEdges(const std::vector<Extended>& Centres)
{
    std::vector<Extended> Edges;
    const std::size_t n = Centres.size();
    if (n == 0)
        return Edges;
    if (n == 1) {
        // No neighbour to measure by: a cell of a tenth of the value, or 1.
        const Extended Half = Centres[0] != 0 ? std::fabs(Centres[0]) / 20 : Extended(0.5L);
        return {Centres[0] - Half, Centres[0] + Half};
    }
    Edges.push_back(Centres[0] - (Centres[1] - Centres[0]) / 2);
    for (std::size_t k = 0; k + 1 < n; ++k)
        Edges.push_back((Centres[k] + Centres[k + 1]) / 2);
    Edges.push_back(Centres[n - 1] + (Centres[n - 1] - Centres[n - 2]) / 2);
    return Edges;
}

std::uint32_t TGraph2D::TColorMap::ColorOf(Extended Value) const
{
    // Level is compared with <=, so a NaN Level never selects LevelColor.
    return UseLevelColor && Value <= Level ? LevelColor : PaletteColor(Value);
}

std::uint32_t TGraph2D::TColorMap::PaletteColor(Extended Value) const
{
    if (Palette.empty())
        return 0;
    // One colour, or a scale range that is empty, inverted or has a NaN limit, gives the first
    // colour for every value.
    if (Palette.size() == 1 || !(ScaleMax > ScaleMin))
        return Palette.front();
    // Example: three colours, scale 0 to 10, value 7.5: Share 0.75, Position 1.5, Lower 1, t 0.5,
    // halfway between Palette[1] and Palette[2].
    const Extended Share = std::clamp((Value - ScaleMin) / (ScaleMax - ScaleMin), Extended(0), Extended(1));
    const Extended Position = Share * static_cast<Extended>(Palette.size() - 1);
    // At ScaleMax Position equals the last index; the min keeps Lower + 1 in range, with t = 1
    // giving the last colour exactly.
    const std::size_t Lower = std::min(static_cast<std::size_t>(Position), Palette.size() - 2);
    const Extended t = Position - static_cast<Extended>(Lower);
    std::uint32_t Color = 0;
    // Each byte at shifts 0, 8 and 16 is blended on its own; the top byte stays 0.
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        const Extended a = (Palette[Lower] >> Shift) & 0xFFu;
        const Extended b = (Palette[Lower + 1] >> Shift) & 0xFFu;
        Color |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << Shift;
    }
    return Color;
}

void TGraph2D::TColorMap::Draw()
{
    if (Graph->Bitmap.isNull() || XCentres.empty() || YCentres.empty())
        return;
    std::vector<std::int32_t> XEdges, YEdges;
    for (const Extended Edge : CellEdges(XCentres))
        XEdges.push_back(XAxis->ValueToPixel(Edge));
    for (const Extended Edge : CellEdges(YCentres))
        YEdges.push_back(YAxis->ValueToPixel(Edge));
    // Cells come first so that the level line and the scale are painted over them.
    if (FillCells)
        DrawCells(XEdges, YEdges);
    if (!std::isnan(Level))
        DrawLevelLine(XEdges, YEdges);
    if (ScaleWidth > 0)
        DrawScale();
}

void TGraph2D::TColorMap::DrawCells(const std::vector<std::int32_t>& XEdges,
                                    const std::vector<std::int32_t>& YEdges)
{
    QPainter Canvas(&Graph->Bitmap);
    // Rows or columns missing from Values leave their cells empty.
    for (std::size_t Row = 0; Row < YCentres.size() && Row < Values.size(); ++Row)
        for (std::size_t Column = 0; Column < XCentres.size() && Column < Values[Row].size(); ++Column) {
            const Extended Value = Values[Row][Column];
            if (std::isnan(Value))
                continue;
            // Pixel rows grow downwards: the row's upper edge is YEdges[Row + 1].
            const QRect Cell(QPoint(XEdges[Column], YEdges[Row + 1]),
                             QPoint(XEdges[Column + 1] - 1, YEdges[Row] - 1));
            Canvas.fillRect(Cell.normalized(), QColor::fromRgb(BgrToRgb(ColorOf(Value))));
        }
}

void TGraph2D::TColorMap::DrawLevelLine(const std::vector<std::int32_t>& XEdges,
                                        const std::vector<std::int32_t>& YEdges)
{
    // Known is false for a missing or NaN value; only values strictly above Level count as above.
    const auto Above = [this](std::size_t Row, std::size_t Column, bool& Known) {
        Known = Row < Values.size() && Column < Values[Row].size() && !std::isnan(Values[Row][Column]);
        return Known && Values[Row][Column] > Level;
    };
    Graph->PenColor = BgrToRgb(InkColor());
    // Two pixels wide, so that the line stands out against the cells.
    const auto Segment = [this](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        // The second copy lies one pixel left of a vertical edge or above a horizontal one.
        for (std::int32_t Offset = -1; Offset <= 0; ++Offset) {
            const bool Vertical = x0 == x1;
            Graph->MoveTo(x0 + (Vertical ? Offset : 0), y0 + (Vertical ? 0 : Offset));
            Graph->LineTo(x1 + (Vertical ? Offset : 0), y1 + (Vertical ? 0 : Offset), TLineStyle::Solid);
        }
    };
    // Each cell checks only its next column and next row, so every shared edge is tested once.
    for (std::size_t Row = 0; Row < YCentres.size(); ++Row)
        for (std::size_t Column = 0; Column < XCentres.size(); ++Column) {
            bool Known = false, NextKnown = false;
            const bool Here = Above(Row, Column, Known);
            if (!Known)
                continue;
            // The call sets NextKnown before && reads it, so a neighbour without a value draws no
            // edge.
            if (Column + 1 < XCentres.size() && Above(Row, Column + 1, NextKnown) != Here && NextKnown)
                Segment(XEdges[Column + 1], YEdges[Row], XEdges[Column + 1], YEdges[Row + 1]);
            if (Row + 1 < YCentres.size() && Above(Row + 1, Column, NextKnown) != Here && NextKnown)
                Segment(XEdges[Column], YEdges[Row + 1], XEdges[Column + 1], YEdges[Row + 1]);
        }
}

void TGraph2D::TColorMap::DrawScale()
{
    QImage& Bitmap = Graph->Bitmap;
    QPainter Canvas(&Bitmap);
    const QFontMetrics Metrics = Canvas.fontMetrics();
    const int Right = Bitmap.width() - 8;
    const int Left = Right - ScaleWidth;
    // The bar sits 8 px from the right edge, with two text lines above it for the heading.
    const int Top = 8 + 2 * Metrics.height();
    // Above the bottom edge's axis labels, and the level's box under the bar.
    const int LevelBox = UseLevelColor ? 2 * Metrics.height() : 0;
    const int Bottom = Bitmap.height() - 8 - 3 * Metrics.height() - LevelBox;
    // Under 20 px of height, or a bar wider than the image, draws no scale.
    if (Bottom - Top < 20 || Left < 0)
        return;
    // The bar shows the palette alone: a value at ScaleMin may be at the level.
    for (int y = Top; y <= Bottom; ++y) {
        // Share runs from 1 at Top to 0 at Bottom, so ScaleMax is at the top; with Top 40 and
        // Bottom 140, row 90 shows the middle value.
        const Extended Share = Extended(Bottom - y) / (Bottom - Top);
        Canvas.fillRect(Left, y, ScaleWidth, 1,
                        QColor::fromRgb(BgrToRgb(PaletteColor(ScaleMin + Share * (ScaleMax - ScaleMin)))));
    }
    if (UseLevelColor) {
        // The box lies one text line below the bar, inside the room LevelBox reserved.
        const int BoxTop = Bottom + Metrics.height();
        Canvas.fillRect(Left, BoxTop, ScaleWidth, Metrics.height(), QColor::fromRgb(BgrToRgb(LevelColor)));
        Canvas.setPen(Qt::black);
        Canvas.drawRect(Left, BoxTop, ScaleWidth, Metrics.height());
        const QString Text = QStringLiteral("\u2264 ") + FormatWithUnit(static_cast<double>(Level), 3, ScaleUnit);
        Canvas.drawText(Left - 4 - Metrics.horizontalAdvance(Text), BoxTop + Metrics.ascent(), Text);
    }
    Canvas.setPen(Qt::black);
    Canvas.drawRect(Left, Top, ScaleWidth, Bottom - Top);
    // Labels are right-aligned 4 px left of the bar, shifted by half the ascent to sit roughly
    // centred on y.
    const auto Label = [&](Extended Value, int y) {
        const QString Text = FormatWithUnit(static_cast<double>(Value), 3, ScaleUnit);
        const int Width = Metrics.horizontalAdvance(Text);
        Canvas.drawText(Left - 4 - Width, y + Metrics.ascent() / 2, Text);
    };
    Label(ScaleMax, Top);
    Label((ScaleMin + ScaleMax) / 2, (Top + Bottom) / 2);
    Label(ScaleMin, Bottom);
    const QString Heading = ScaleUnit.isEmpty() ? ScaleTitle : ScaleTitle + QStringLiteral(" [") + ScaleUnit + QLatin1Char(']');
    // The heading ends at the bar's right edge, in the 8 px top margin.
    Canvas.drawText(Right - Metrics.horizontalAdvance(Heading), 8 + Metrics.ascent(), Heading);
}

}  // namespace srccalc
