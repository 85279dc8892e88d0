/*
 * Draws Points as a polyline through the widget's MoveTo/LineTo. It sets PenColor even when there
 * are too few points. With AutoRange, the Y values of points inside XAxis's range widen YAxis's
 * data range.
 */
#include "Graph2D.h"

#include "BgrColor.h"

#include <cmath>

namespace srccalc {

TGraph2D::TLine::TLine(TGraph2D* Graph) : TRenderObj(Graph) {}

void TGraph2D::TLine::Draw()
{
    Graph->PenColor = BgrToRgb(InkColor());
    if (Points.size() < 2)
        return;

    bool penDown = false;
    for (const TFloatPoint& p : Points) {
        // The range test runs before the NaN check, but a NaN coordinate fails every comparison
        // and never widens the range.
        if (AutoRange && XAxis->Min <= p.X && p.X <= XAxis->Max) {
            if (p.Y > YAxis->DataMax)
                YAxis->DataMax = p.Y;
            if (p.Y < YAxis->DataMin)
                YAxis->DataMin = p.Y;
        }
        if (std::isnan(p.X) || std::isnan(p.Y)) {
            penDown = false;
            continue;
        }
        const std::int32_t px = XAxis->ValueToPixel(p.X);
        const std::int32_t py = YAxis->ValueToPixel(p.Y);
        if (penDown) {
            Graph->LineTo(px, py, Style);
        } else {
            Graph->MoveTo(px, py);
            penDown = true;
        }
    }
}

}  // namespace srccalc
