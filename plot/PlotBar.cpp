/*
 * Draws a line across the whole plot at Position: vertical on XAxis (Kind 1), optionally captioned
 * near its top, or horizontal on YAxis. It uses the widget's MoveTo/LineTo and keeps the current
 * PenColor unless OwnColor is set.
 */
#include "Graph2D.h"

#include "BgrColor.h"

#include <QPainter>

#include <cmath>

namespace srccalc {

TGraph2D::TBar::TBar(TGraph2D* Graph, std::int32_t Kind) : TRenderObj(Graph), Kind(Kind) {}

void TGraph2D::TBar::Draw()
{
    if (std::isnan(Position))
        return;
    if (OwnColor)
        Graph->PenColor = BgrToRgb(Color);
    if (Kind == 1) {
        const std::int32_t px = XAxis->ValueToPixel(Position);
        Graph->MoveTo(px, 0);
        Graph->LineTo(px, Graph->height(), Style);
        if (!Caption.isEmpty() && !Graph->Bitmap.isNull()) {
            QPainter Canvas(&Graph->Bitmap);
            Canvas.setPen(QColor::fromRgb(Graph->PenColor));
            // The caption starts 4 px right of the line; adding the ascent puts the text's top 4
            // px below the image's top edge.
            Canvas.drawText(px + 4, 4 + Canvas.fontMetrics().ascent(), Caption);
        }
    } else {
        const std::int32_t py = YAxis->ValueToPixel(Position);
        Graph->MoveTo(0, py);
        Graph->LineTo(Graph->width(), py, Style);
    }
}

}  // namespace srccalc
