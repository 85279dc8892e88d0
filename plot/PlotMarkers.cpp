/*
 * Draws an open square reaching HalfSize pixels from each point's pixel, in the ink colour, as
 * four LineTo sides starting from the top-left corner.
 */
#include "Graph2D.h"

#include "BgrColor.h"

#include <cmath>

namespace srccalc {

TGraph2D::TMarkers::TMarkers(TGraph2D* Graph) : TRenderObj(Graph) {}

void TGraph2D::TMarkers::Draw()
{
    Graph->PenColor = BgrToRgb(InkColor());
    // Example: HalfSize 3 at pixel (100, 50) gives corners (97, 47) and (103, 53).
    const std::int32_t h = HalfSize;
    for (const TFloatPoint& p : Points) {
        if (std::isnan(p.X) || std::isnan(p.Y))
            continue;
        const std::int32_t x = XAxis->ValueToPixel(p.X);
        const std::int32_t y = YAxis->ValueToPixel(p.Y);
        // LineTo leaves out its end pixel: four sides close the square.
        Graph->MoveTo(x - h, y - h);
        Graph->LineTo(x + h, y - h, TLineStyle::Solid);
        Graph->LineTo(x + h, y + h, TLineStyle::Solid);
        Graph->LineTo(x - h, y + h, TLineStyle::Solid);
        Graph->LineTo(x - h, y - h, TLineStyle::Solid);
    }
}

}  // namespace srccalc
