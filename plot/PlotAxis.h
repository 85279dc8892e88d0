// One axis of the plot widget.
#pragma once

#include "Graph2DWidget.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace srccalc {

class TGraph2D::TAxis {
public:
    // Appends the axis to Graph's YAxes when Kind is 1, else to its XAxes.
    // The widget owns it from then on.
    TAxis(std::int32_t Kind, TGraph2D* Graph);

    TAxis(const TAxis&) = delete;
    TAxis& operator=(const TAxis&) = delete;

    // Linear mapping between values and widget pixels: Min is the left
    // column 0 (horizontal) or the bottom row = height (vertical), Max the
    // right column = width or the top row 0. Results may lie off the
    // widget. An axis whose range is zero or not finite maps every value to
    // its Min edge; a NaN value maps to pixel 0.
    std::int32_t ValueToPixel(Extended V) const;
    // 0 while the widget has no area.
    Extended PixelToValue(std::int32_t P) const;
    // PixelToValue of the pixels 0 .. Count - 1, and whether they never
    // decrease along the pixels. Every function curve of a redraw maps the
    // same columns, so they are kept while Min, Max and the widget's size
    // stay as they were.
    struct TPixelValues {
        std::vector<Extended> Values;
        bool Ascending = false;
    };
    const TPixelValues& PixelValues(std::int32_t Count) const;

    // Fits Min/Max to the data range gathered by the last Redraw, widened by
    // a tenth of its span on each side; no change if nothing was gathered.
    void Autoscale();

    // Resets the data range, makes the axis colour the pen colour and, with a
    // canvas, draws the axis line, the ticks with their labels and the
    // caption.
    void Draw(QPainter* Canvas);

    bool IsVertical() const { return Kind == 1; }

    TGraph2D* const Graph;
    Extended DataMin = 1e24L;   // smallest value plotted against the axis
    Extended DataMax = -1e24L;  // largest value plotted against the axis
    Extended DragMin = 0;       // Min at the last mouse press
    Extended Min = -1;
    Extended Max = 1;
    std::uint32_t Color = 0;    // 0x00BBGGRR; also the colour of its curves
    Extended CrossValue = 0;    // where on the perpendicular primary axis it sits
    const std::int32_t Kind;    // 1 = vertical (Y), anything else horizontal (X)
    QString Caption;            // top of a vertical axis; heads the table's X column
    // Quantity and unit: drawn as "Title [Unit]" at the right end of a
    // horizontal axis (vertical axes show their Caption); the readout names
    // the axis's value by Title and gives it in Unit.
    QString Title;
    QString Unit;

private:
    friend class TGraph2D;
    ~TAxis() = default;

    // PixelValues as last built, and what they were built for.
    mutable TPixelValues pixelValues_;
    mutable Extended pixelMin_ = 0;
    mutable Extended pixelMax_ = 0;
    mutable int pixelWidth_ = -1;
    mutable int pixelHeight_ = -1;

    // Ticks need a finite, increasing range.
    bool HasTickRange() const;
    void DrawVertical(QPainter& Canvas) const;
    void DrawHorizontal(QPainter& Canvas) const;
    QString TickLabel(double v, double Step) const;
};

// The mapping runs once per pixel column and curve; inline.
inline std::int32_t TGraph2D::TAxis::ValueToPixel(Extended V) const
{
    if (std::isnan(V))
        return 0;
    const Extended span = Max - Min;
    const bool usable = span != 0 && std::isfinite(span);
    const Extended t = usable ? (V - Min) / span : 0;
    if (IsVertical())
        return RoundClamp((1 - t) * Graph->height());
    return RoundClamp(t * Graph->width());
}

inline Extended TGraph2D::TAxis::PixelToValue(std::int32_t P) const
{
    const int W = Graph->width();
    const int H = Graph->height();
    if (W == 0 || H == 0)
        return 0;
    const Extended t = IsVertical() ? 1 - Extended(P) / H : Extended(P) / W;
    return t * (Max - Min) + Min;
}

}  // namespace srccalc
